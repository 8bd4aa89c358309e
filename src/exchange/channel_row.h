// A channel as the fields of a row (CSV) or an object (JSON), and back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange.h"
#include "model/program_data.h"

namespace kb::exchange {

// The texts of kChannelColumns for record k.
std::array<std::string, 11> ChannelFields(const data_buffer& ch, int k);

// Builds a channel from its column texts (field(i) gives the text of
// kChannelColumns[i]), checked as the grid checks typed values, against the
// band of model. A problem goes to report with its column. The record
// of the same channel in the base keeps its hidden "receive frequency
// entered" flag while the receive frequency is unchanged. False when any
// field was refused.
bool ChannelFromFields(const std::function<std::string(int)>& field, char model, const data_buffer& base_ch,
                       data_buffer& out, const std::function<void(std::string_view, std::string)>& report);

// Sets a side's tone as the tone picker stores it.
void SetTone(data_buffer& ch, bool rx, const ToneChoice& tone);

// Unused channels of a CSV import: kept as the base has them when the base
// does not use them either, otherwise the empty channel of a new set.
void EmptyUnlisted(ProgramData& set, const std::vector<bool>& listed);

// The band of an import: the option, the base's, the first frequency's that
// lies in a band, VHF.
char ImportBand(const ImportOptions& options, const std::vector<std::string>& freqs);

}  // namespace kb::exchange
