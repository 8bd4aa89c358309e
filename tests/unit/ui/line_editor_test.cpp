/*
 * Feeds scripted keys to IPString and checks the edited text, the key that ended the edit, the
 * warning tones and the cursor. The text is changed in place, and the edit ends only on a key from
 * the list the caller passes. Typing overwrites until Ins switches to insertion, and that state
 * carries over from one field to the next. The last test checks how ExtendKey turns the second
 * half of an extended key into a key code.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/keycodes.h"
#include "support/fixture.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace kb {
namespace {

using platform::CharKey;
using platform::RecordingSpeaker;
using test::ProgramTest;
using test::ScreenText;

// The 0 closes the list and is not a key.
constexpr std::array<int, 3> kEscEnter{key::Esc, key::Enter, 0};

class LineEditorTest : public ProgramTest {
 protected:
  int Edit(std::string& buf, int leng, std::span<const int> ends = kEscEnter) {
    return IPString(10, 5, 15, 1, leng, buf, ends);
  }
  // Counts only the exact warning sound; other tones are left out.
  int Warnings() const {
    int n = 0;
    for (auto s : hl.speaker->tones) n += s == RecordingSpeaker::Sound{65, 100};
    return n;
  }
};

TEST_F(LineEditorTest, OverwriteReplacesAndRefusesPastTheField) {
  std::string buf = "05";
  // '7' replaces '0', and Right moves behind the second character. The field of 2 ends there, so
  // '9' is refused with a warning.
  Keys({CharKey('7'), key::Right, CharKey('9'), key::Enter});
  EXPECT_EQ(Edit(buf, 2), key::Enter);
  EXPECT_EQ(buf, "75");
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(ScreenText(10, 11, 5), "75");
}

TEST_F(LineEditorTest, InsertModeRefusesAFullText) {
  std::string buf = "ab";
  // 'x' fills the field of 3, so 'y' is refused even though the cursor is back at the start.
  Keys({key::Ins, CharKey('x'), key::Home, CharKey('y'), key::Esc});
  EXPECT_EQ(Edit(buf, 3), key::Esc);
  EXPECT_EQ(buf, "xab");
  EXPECT_EQ(Warnings(), 1);
}

TEST_F(LineEditorTest, InsertStatePersistsAcrossFields) {
  std::string first = "ab";
  Keys({key::Ins, key::Enter});
  Edit(first, 6);
  std::string second = "cd";
  Keys({CharKey('z'), key::Enter});
  Edit(second, 6);
  EXPECT_EQ(second, "zcd");
  std::string third = "ef";
  // This Ins switches insertion off again, so 'z' replaces 'e' instead of going before it.
  Keys({key::Ins, CharKey('z'), key::Enter});
  Edit(third, 6);
  EXPECT_EQ(third, "zf");
}

TEST_F(LineEditorTest, BackspaceAndLeftAtTheFirstColumn) {
  std::string buf = "abc";
  // End puts the cursor at column 13, behind "abc". The second Backspace removes 'c', blanks its
  // cell and leaves the cursor at column 12.
  Keys({CharKey(8), key::Left, key::End, CharKey(8), key::Enter});
  Edit(buf, 6);
  EXPECT_EQ(buf, "ab");
  EXPECT_EQ(Warnings(), 1);  // Left warns, Backspace is silent
  EXPECT_EQ(ScreenText(10, 12, 5), "ab ");
  EXPECT_EQ(ytCurX(), 12);
}

TEST_F(LineEditorTest, DelRemovesUnderTheCursorAndWarnsBehindTheText) {
  std::string buf = "abc";
  // Right puts the cursor on 'b', which Del removes. After End there is nothing under the cursor,
  // so the second Del only warns.
  Keys({key::Right, key::Del, key::End, key::Del, key::Enter});
  Edit(buf, 6);
  EXPECT_EQ(buf, "ac");
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(ScreenText(10, 12, 5), "ac ");
}

TEST_F(LineEditorTest, RightStopsAtTheEndOfTheTextOrOfTheField) {
  struct Case {
    const char* text;
    int leng;
    int column;  // where three Rights leave the cursor (the field starts at 10)
    int warnings;
  };
  // "ab" stops behind its text and "abcde" at the end of its field of 2, each refusing the third
  // Right. "abc" just fits, so the cursor reaches 13 without a warning. Text longer than the field
  // is not cut.
  for (const Case& c : {Case{"ab", 6, 12, 1}, Case{"abcde", 2, 12, 1}, Case{"abc", 3, 13, 0}}) {
    hl = test::ResetAll();
    std::string buf = c.text;
    Keys({key::Right, key::Right, key::Right, key::Enter});
    Edit(buf, c.leng);
    EXPECT_EQ(Warnings(), c.warnings) << c.text;
    EXPECT_EQ(ytCurX(), c.column) << c.text;
    EXPECT_EQ(buf, c.text);
  }
}

TEST_F(LineEditorTest, EndKeysOnlyWhenListed) {
  constexpr std::array<int, 2> kEnterOnly{key::Enter, 0};
  std::string buf;
  // Esc and Tab are not listed, so they neither end the edit nor enter the text, while the space
  // and code 1 are typed as characters.
  Keys({key::Esc, key::Tab, CharKey(' '), CharKey(1), key::Enter});
  EXPECT_EQ(Edit(buf, 6, kEnterOnly), key::Enter);
  EXPECT_EQ(buf, " \x01");

  constexpr std::array<int, 3> kSpaceToo{key::Space, key::Enter, 0};
  std::string typed;
  Keys({CharKey('q'), CharKey(' ')});
  // A listed key ends the edit before it counts as text, so the space is not added.
  EXPECT_EQ(Edit(typed, 6, kSpaceToo), key::Space);
  EXPECT_EQ(typed, "q");
}

TEST_F(LineEditorTest, ExtendedEndKeysAndIgnoredKeys) {
  constexpr std::array<int, 3> kDownEsc{key::Down, key::Esc, 0};
  std::string buf = "x";
  Keys({key::Up, key::F5, key::PgDn, key::AltX, key::Down});
  EXPECT_EQ(Edit(buf, 6, kDownEsc), key::Down);
  EXPECT_EQ(buf, "x");
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(LineEditorTest, ExtendKeyTable) {
  struct Case {
    int scan;
    int code;
  };
  // Known scan codes come back moved into the high byte, 0x3B as 0x3B00. The others come back as a
  // signed byte, so 0x85 gives 133 - 256 = -123.
  for (auto c : {Case{0x0F, 0x0F00}, Case{0x3B, 0x3B00}, Case{0x44, 0x4400}, Case{0x47, 0x4700},
                 Case{0x53, 0x5300}, Case{0x73, 0x7300}, Case{0x77, 0x7700}, Case{0x84, 0x8400},
                 Case{0x8D, 0x8D00}, Case{0x91, 0x9100}, Case{0x2D, 0x2D}, Case{0x85, -123},
                 Case{0x4C, 0x4C}}) {
    hl.console->push(c.scan << 8);
    // An extended key arrives in two parts. The 0 must be read first, so that ExtendKey finds the
    // scan code next.
    ASSERT_EQ(platform::ReadChar(), 0);
    EXPECT_EQ(ExtendKey(), c.code) << std::hex << c.scan;
  }
}

}  // namespace
}  // namespace kb
