// Terminal descriptions made for a test: compiled with tic into a temporary
// directory that is searched before the system's, for as long as the object
// lives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kb::test {

class TestTerminals {
 public:
  // source: terminfo source text, as tic -x reads it.
  explicit TestTerminals(std::string_view source);
  ~TestTerminals();
  TestTerminals(const TestTerminals&) = delete;
  TestTerminals& operator=(const TestTerminals&) = delete;
  bool ok() const { return ok_; }

 private:
  std::filesystem::path dir_;
  std::string before_;
  bool had_ = false;
  bool ok_ = false;
};

}  // namespace kb::test
