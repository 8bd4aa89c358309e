/*
 * Turns line-by-line JSON output into objects and checks their keys and value types. Problems are
 * recorded as non-fatal test failures, so one run can report several. Key order counts, which is
 * why the ordered JSON type is used throughout.
 */
#include "support/json_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kb::test {

std::vector<nlohmann::ordered_json> JsonLines(const std::string& out) {
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, bad text gives a discarded value, which is not an object and so fails
    // the same test as a bare number or list.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!value.is_object()) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    lines.push_back(std::move(value));
  }
  EXPECT_TRUE(out.empty() || out.back() == '\n') << "the last line has no end";
  return lines;
}

void ExpectKeys(const nlohmann::ordered_json& object, const std::vector<std::pair<std::string, unsigned>>& keys) {
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  std::vector<std::string> wanted;
  for (const auto& [key, types] : keys) wanted.push_back(key);
  EXPECT_EQ(names, wanted) << object.dump();
  for (const auto& [key, types] : keys) {
    // A missing key has already failed the name comparison, and indexing a const object with it
    // would be undefined.
    if (!object.contains(key)) continue;
    const nlohmann::ordered_json& v = object[key];
    unsigned type = v.is_string()   ? kText
                    : v.is_number() ? kNumber
                    : v.is_boolean() ? kBool
                    : v.is_array()  ? kList
                    : v.is_object() ? kObject
                                    : kNull;
    // With kText | kNull, which is 33, a null (32) passes and a number (2) gives 0 and fails.
    EXPECT_TRUE(type & types) << key << " is " << v.dump() << " in " << object.dump();
  }
}

}  // namespace kb::test
