// The file that keeps a simulated radio's memory between runs (a port named
// sim:FILE, kb300-radiosim --memory FILE): the radio's 1024 bytes and
// nothing else, so that a file of any other kind is never taken for one and
// overwritten.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/radio_model.h"

namespace kb::sim {

using RadioBytes = std::array<std::uint8_t, kRadioMemory>;

inline constexpr std::string_view kNotAMemoryFile = "not a radio memory file";

// Reads the memory kept at path into memory. A file that does not exist is
// made, holding memory as it stands. "" when done; else why not (an existing
// file that is not exactly a radio memory: kNotAMemoryFile, and it is left
// as it is), and memory is unchanged.
std::string LoadMemoryFile(const std::string& path, RadioBytes& memory);

// Replaces the file with memory, as a save replaces a file: whole or not at
// all. "" or the system's reason.
std::string SaveMemoryFile(const std::string& path, const RadioBytes& memory);

}  // namespace kb::sim
