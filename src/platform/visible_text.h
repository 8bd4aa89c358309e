// Text from outside the program (file contents, file and device names, the
// command line) as a message may show it: control characters (C0, DEL, C1),
// the bidirectional controls and bytes that are not UTF-8 are spelled out,
// so that such a text cannot move the cursor, clear the screen, retitle the
// window, start a line of its own or reorder what is read where it is
// shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kb::platform {

// The most characters of one value that a message shows.
inline constexpr std::size_t kValueRoom = 60;

// A control character: C0 (U+0000 to U+001F), DEL or C1 (U+0080 to U+009F).
bool IsControl(char32_t cp);

// A bidirectional control: the marks U+200E and U+200F, the embeddings and
// overrides U+202A to U+202E and the isolates U+2066 to U+2069.
bool IsBidiControl(char32_t cp);

// The text with "\n", "\r" and "\t" for those three, "\x1b" for any other
// C0 control, DEL or a byte that is not part of UTF-8, "\u009b" for a C1
// control and "\u202e" for a bidirectional control; everything else as it
// stands.
std::string VisibleText(std::string_view text);

// The same, cut after kValueRoom characters with "…".
std::string VisibleValue(std::string_view text);

}  // namespace kb::platform
