// Text between the screen and the host. The screen's characters are code
// page 437 bytes; host text is UTF-8 (or any bytes). Host text becomes
// screen bytes only to be shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

namespace kb {

// Shown for a character the code page lacks, or a byte that is not UTF-8: a
// small square, which no DOS name holds.
constexpr char kStandIn = '\xFE';

// A byte that is not part of valid UTF-8 decodes to this plus the byte, so
// that it compares only with itself and is never on the screen.
constexpr char32_t kBadByte = 0x110000;

// The character of host text at byte i, and its length in bytes; a byte
// that is not UTF-8 as kBadByte plus the byte.
platform::Utf8Char DecodeAt(std::string_view s, std::size_t i);
std::vector<char32_t> Decode(std::string_view s);

// The screen byte of a character, -1 when the code page lacks it.
int ScreenByte(char32_t cp);

// Host text as screen bytes, every character the code page lacks as the
// stand-in.
std::string ScreenName(std::string_view host);
// Screen bytes as host text.
std::string HostText(std::string_view screen);

}  // namespace kb
