// Test fixture: the headless platform and every subsystem's state at its
// program-load values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"

namespace kb::test {

// Puts the whole program back to its load-time state on a fresh headless
// platform.
platform::Headless ResetAll();

// The text of row y from column x1 to x2, characters as code page 437 bytes.
std::string ScreenText(int x1, int x2, int y);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { hl = ResetAll(); }
  // Queues keys (BIOS codes) for the program to read.
  void Keys(std::initializer_list<int> codes) {
    for (int c : codes) hl.console->push(c);
  }
  // Queues the keys of a plain text (printable characters with their scan codes).
  void Type(const std::string& text);
  platform::Headless hl{};
};

}  // namespace kb::test
