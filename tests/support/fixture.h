// Test fixture: the headless platform and every subsystem's state at its
// program-load values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"

namespace kb::test {

// Puts the whole program back to its load-time state on a fresh headless
// platform.
platform::Headless ResetAll();

// The text of row y from column x1 to x2, characters as code page 437 bytes.
std::string ScreenText(int x1, int x2, int y);

// An attribute byte: background * 16 + foreground.
constexpr unsigned char Attr(unsigned char fore, unsigned char back) {
  return static_cast<unsigned char>(back * 16 + fore);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { hl = ResetAll(); }
  // Queues keys (BIOS codes) for the program to read.
  void Keys(std::initializer_list<int> codes) {
    for (int c : codes) hl.console->push(c);
  }
  // Queues the keys of a plain text (printable characters with their scan codes).
  void Type(const std::string& text);
  // The screen as last presented (what the user saw while the program waited).
  std::string ShownText(int x, int y, int n) const;
  unsigned char ShownChar(int x, int y) const;
  unsigned char ShownAttr(int x, int y) const;

  platform::Headless hl{};
};

}  // namespace kb::test
