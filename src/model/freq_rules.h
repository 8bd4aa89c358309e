// Frequency rules: band check, channel raster check and digit check.
#pragma once

#include <string_view>

namespace kb {

int ChkFreq(std::string_view frqstr);        // 0 invalid, 1 empty, 2 valid
char CheckReferFreq(std::string_view buf);   // 0 accepted, 1 rejected (user told)
int ChkDigit(std::string_view frqstr, char kch, int digit);  // 1 accept, -1 reject

}  // namespace kb
