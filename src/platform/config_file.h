#pragma once

#include <optional>
#include <string>

namespace kb::platform {

// The first bytes (at most n) of a file read in text mode: CR LF as LF, and
// Ctrl-Z ends the text. Empty when the file exists but gives nothing (an
// empty file, a directory); nullopt when it is missing or cannot be opened.
std::optional<std::string> ReadFileHead(const std::string& path, std::size_t n);

}  // namespace kb::platform
