// A JSON text parsed with the line each value stands on, so that a problem
// found in a value can be reported at its line.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kb::exchange {

struct JsonText {
  nlohmann::json value;
  // The line of every value by its JSON pointer ("/Channels/3/RxFreq").
  std::map<std::string, int> lines;
  // Keys given again in an object: their pointers and the lines of the repeats.
  std::vector<std::pair<std::string, int>> repeated;
  int error_line = 0;                 // 0: the text is JSON
  std::string error;

  int LineOf(const std::string& pointer) const;
};

JsonText ParseJsonText(std::string_view text);

}  // namespace kb::exchange
