// Programming sets held as values beside the editor's own: a new set of a
// band, a set read from a programming file's bytes, the file's bytes of a
// set.
#pragma once

#include <string>
#include <string_view>

#include "files/rpd_file.h"
#include "model/program_data.h"

namespace kb::exchange {

// A new set of the band, as the band window makes it.
ProgramData NewSet(char model);

// The model name of a set's band: "KB300V" or "KB300U".
std::string_view ModelName(char model);

// True when the bytes begin with the programming file's header.
bool LooksLikeProgramFile(std::string_view bytes);

struct SetRead {
  std::string fault;  // "" when the bytes are a programming file, taken; else what is wrong
  ProgramData set;
};
// A programming file's bytes as a set: the image read as Open reads it, its
// entries checked (ProgramFileFault), and decoded by the converter over a
// new set (so what the image does not carry has the values of start-up).
// Channels keep what the file holds, including the flags of unused
// channels, so that writing the set gives the file back.
SetRead SetFromFileBytes(std::string_view bytes);

// The bytes of the programming file that Save writes for a set.
std::string FileBytesOfSet(const ProgramData& set);

// The set as a file or a radio holds it: through the image and back. An
// inverted DCS code comes back as its partner, scan times of a disabled
// scan as 0.
ProgramData AsStored(const ProgramData& set);

// The frequency text of a record as the exchange formats write it: the
// text itself, or "" when no frequency is entered (the empty text, or a
// side whose stored digit places are all empty).
std::string EnteredFreq(const std::string& stored);
// A channel with a frequency entered on either side.
bool ChannelInUse(const data_buffer& ch);

}  // namespace kb::exchange
