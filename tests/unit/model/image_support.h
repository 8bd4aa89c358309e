// Reading and writing image entries as texts in the converter tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/program_data.h"

namespace kb::test {

inline std::string Entry(int a) { return {data.eepdata[a][0], data.eepdata[a][1]}; }

inline std::vector<std::string> Entries(int from, int count) {
  std::vector<std::string> out;
  for (int a = from; a < from + count; ++a) out.push_back(Entry(a));
  return out;
}

inline void Put(int a, std::string_view two) { data.eepdata[a] = {two[0], two[1]}; }

inline void PutAll(int from, const std::vector<std::string>& entries) {
  for (const auto& e : entries) Put(from++, e);
}

}  // namespace kb::test
