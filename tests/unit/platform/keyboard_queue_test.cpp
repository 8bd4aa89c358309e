// The three keyboard services share one queue; the insert state flips once
// per Ins key, whichever service takes it.
#include <gtest/gtest.h>

#include "support/headless.h"
#include "platform/keycodes.h"
#include "platform/platform.h"

namespace kb::platform {
namespace {

class KeyboardQueue : public ::testing::Test {
 protected:
  void SetUp() override { hl = InstallHeadless(); }
  void Push(std::initializer_list<int> codes) {
    for (int c : codes) hl.console->push(c);
  }
  Headless hl{};
};

TEST_F(KeyboardQueue, CharacterReadGivesZeroThenScanCode) {
  Push({key::Up, CharKey('a'), key::F1, key::Esc});
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_EQ(ReadChar(), 0x48);
  EXPECT_EQ(ReadChar(), 'a');
  // Half read by the character read, finished by the code read.
  EXPECT_EQ(ReadChar(), 0);
  // Only the zero of F1 has been read, so its scan code is still owed and counts as a waiting key.
  // ReadKey then returns the whole code, not the remaining half.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), key::F1);
  EXPECT_EQ(ReadKey(), key::Esc);
  EXPECT_THROW(ReadKey(), KeysExhausted);
}

TEST_F(KeyboardQueue, KeyWaitingDoesNotTakeTheKey) {
  EXPECT_FALSE(KeyWaiting());
  Push({CharKey('x')});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadChar(), 'x');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardQueue, KeyArrivingLater) {
  // The second argument delays arrival by that many milliseconds. After 60 the key is still
  // unseen; at 60 + 40 = 100 it is there, so the limit itself counts as arrived.
  hl.console->push(key::Enter, 100);
  EXPECT_FALSE(KeyWaiting());
  DelayMs(60);
  EXPECT_FALSE(KeyWaiting());
  DelayMs(40);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), key::Enter);
}

TEST_F(KeyboardQueue, InsFlipsTheInsertStateOncePerPress) {
  EXPECT_FALSE(InsertOn());
  Push({key::Ins, key::Ins, key::Ins, CharKey('a')});
  // Looking at the first Ins is enough to flip the state to on. Neither the second look nor the
  // read that removes the key flips it again.
  EXPECT_TRUE(KeyWaiting());  // seen, not yet read
  EXPECT_TRUE(InsertOn());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), key::Ins);
  EXPECT_TRUE(InsertOn());
  // The second Ins flips the state off when its zero is read; the 0x52 that follows belongs to the
  // same press and changes nothing.
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(InsertOn());
  EXPECT_EQ(ReadChar(), 0x52);
  EXPECT_FALSE(InsertOn());
  EXPECT_EQ(ReadKey(), key::Ins);
  EXPECT_TRUE(InsertOn());
  EXPECT_EQ(ReadChar(), 'a');
  EXPECT_TRUE(InsertOn());
  ResetKeyboard();
  EXPECT_FALSE(InsertOn());
}

TEST_F(KeyboardQueue, EveryKeyboardCallPresentsTheScreenFirst) {
  Push({CharKey('a'), key::Up});
  Video().cells[0] = 'Z';
  ReadKey();
  EXPECT_EQ(hl.console->last.cells[0], 'Z');
  // Three calls give three presents, even though the last ReadChar only hands over the second half
  // of Up.
  int before = hl.console->presents;
  KeyWaiting();
  ReadChar();
  ReadChar();
  EXPECT_EQ(hl.console->presents, before + 3);
}

}  // namespace
}  // namespace kb::platform
