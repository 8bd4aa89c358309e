// Frequency rules: band check, channel raster check and digit check.
#pragma once

#include <string_view>

#include "model/program_data.h"

namespace kb {

// 0 invalid, 1 empty, 2 valid, in the band of model (the current set's).
int ChkFreq(std::string_view frqstr, char model = data.MODEL);
// 0 accepted, 1 rejected: off the channel raster, after refuse has told the
// user (the editor's warning, which waits for a key).
char CheckReferFreq(std::string_view buf, void (*refuse)());
int ChkDigit(std::string_view frqstr, char kch, int digit);  // 1 accept, -1 reject

// The channel raster alone, without telling anyone: the seven digit places
// as hertz are a multiple of 6250 or of 5000 (the empty text is 0 Hz).
bool OnChannelRaster(std::string_view buf);

// What Enter in a frequency cell stores in the record once the text has
// passed ChkFreq (r: its result, 1 empty or 2 valid) and the raster: the
// text, and for an empty side no tone; a valid receive frequency marks the
// channel as entered, a transmit frequency allows or inhibits transmission.
void StoreConfirmedFreq(data_buffer& ch, bool rx, std::string_view text, int r);

}  // namespace kb
