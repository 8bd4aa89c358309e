// Programming files and the set, without a screen: a file read into the set
// and the image the radio gets for it, and a radio's memory turned into the
// file the editor would save for it.
#pragma once

#include <string>

#include "link/blocks.h"
#include "model/program_data.h"

namespace kb::cli {

// Reads the programming file at path into the set as Open does (the band
// from the option flags, invalid channels emptied) and gives the image Down
// Load would send for it; with sha256, also the SHA-256 of every byte of
// the file as it was read. kDone, or kFileError with the reason said.
int LoadSetFile(const std::string& path, Image& image, std::string* sha256 = nullptr);

// The image the editor writes for the set read from a radio's memory: the
// set as Up Load leaves it, encoded again.
Image ImageOfRadio(const RadioMemory& memory);

// The bytes of the file Alt+S would write for the set read from a radio's
// memory, as Up Load leaves it.
std::string FileBytesOfMemory(const RadioMemory& memory);

// Those bytes written to path (replaced only when the whole new file is on
// the disk). kDone, or kFileError with the reason said.
int SaveMemoryAsFile(const RadioMemory& memory, const std::string& path);

// The serial number of the set an image holds, and of the set a radio's
// memory holds, as the editor reads them.
std::string SerialOfImage(const Image& image);
std::string SerialOfMemory(const RadioMemory& memory);

// The image with the serial number of its set changed to serial (six
// characters), everything else as it was.
Image ImageWithSerial(const Image& image, const std::string& serial);

}  // namespace kb::cli
