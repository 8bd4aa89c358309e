// What a subcommand printed under --json, read as a script reads it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kb::test {

// Each line of out parsed, its keys in their order; a line that is not one
// JSON object fails the test.
std::vector<nlohmann::ordered_json> JsonLines(const std::string& out);

// The JSON types a key's value may have, combined with |.
enum JsonType : unsigned {
  kText = 1,
  kNumber = 2,
  kBool = 4,
  kList = 8,
  kObject = 16,
  kNull = 32,
};

// Expects the object to hold exactly these keys, in this order, each with a
// value of one of its types.
void ExpectKeys(const nlohmann::ordered_json& object, const std::vector<std::pair<std::string, unsigned>>& keys);

}  // namespace kb::test
