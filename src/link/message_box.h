// The instruction window before a transfer: the lines, then a Y/N answer.
#pragma once

#include <span>
#include <string_view>

namespace kb {

// Shows the lines and returns 'y' (Y, y, Enter) or 'n' (N, n, Esc); any other
// key sounds the warning and is ignored.
char Message_Box(std::span<const std::string_view> msg);

}  // namespace kb
