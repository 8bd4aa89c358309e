/*
 * Drives the grid key by key and compares the field buffer, the channel record, the screen and the
 * cursor. Typed digits go into RxFBuf or TxFBuf; Enter checks them, stores them in ChBuf and moves
 * to the next column, or refuses them and stays. InFlag is the column: 1 and 2 for the receive
 * frequency and tone, 3 and 4 for the transmit ones. Tests that write records directly must call
 * Redraw before pressing keys, so that the field shows the new record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/grid.h"
#include "editor_fixture.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"

namespace kb {
namespace {

using test::Attr;
using test::GridTest;
using test::ScreenText;

// Keys typed into the receive field of channel 1 of a new set, and where the
// field and the cursor end up.
TEST_F(GridTest, DigitEntryAndCursor) {
  // The offset and inflen count the point as a place. After 150 both are 4, not 3, because the
  // cursor has already stepped over it. The last place is 7, where the cursor stays once the field
  // is full, so an eighth digit overwrites the seventh.
  struct Case {
    const char* what;
    std::vector<int> keys;  // characters as their codes, others as key codes
    const char* buffer;
    int offset;  // cursor offset in the field
    int inflen;
  };
  auto T = [](const char* s) {
    std::vector<int> v;
    for (const char* p = s; *p; ++p) v.push_back(platform::CharKey(static_cast<unsigned char>(*p)));
    return v;
  };
  auto Cat = [](std::vector<int> a, std::initializer_list<int> b) {
    a.insert(a.end(), b);
    return a;
  };
  const Case cases[] = {
      {"seven digits fill the field", T("1501250"), "150.1250", 7, 7},
      {"an eighth digit replaces the last", T("15012509"), "150.1259", 7, 7},
      {"two digits", T("15"), "15_.____", 2, 2},
      {"the point is skipped", T("150"), "150.____", 4, 4},
      {"left skips the point", Cat(T("150"), {key::Left}), "150.____", 2, 4},
      {"left stops at the start", Cat(T("1"), {key::Left, key::Left}), "1__.____", 0, 1},
      {"right over an empty field", {key::Right, key::End}, "___.____", 0, 0},
      {"right stops at the typed length",
       Cat(T("15"), {key::Home, key::Right, key::Right, key::Right}), "15_.____", 2, 2},
      {"right skips the point", Cat(T("1501"), {key::Home, key::Right, key::Right, key::Right}),
       "150.1___", 4, 5},
      {"home then typing overwrites", Cat(T("1501250"), {key::Home, platform::CharKey('2')}),
       "250.1250", 1, 7},
      {"end goes to the typed length", Cat(T("150"), {key::Home, key::End}), "150.____", 4, 4},
      {"del empties the field", Cat(T("1501"), {key::Del}), "___.____", 0, 0},
      {"letters and backspace do nothing", Cat(T("15x"), {key::Backspace, key::Ins, key::Space}),
       "15_.____", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new set for each case, since the text and the cursor of the case before would otherwise
    // carry over.
    Restart(1, 1);
    for (int k : c.keys) InputData(k);
    EXPECT_EQ(data.RxFBuf, c.buffer);
    EXPECT_EQ(ScreenText(20, 27, 6), c.buffer);
    EXPECT_EQ(data.JobX, 20 + c.offset);
    EXPECT_EQ(CursorX(), 20 + c.offset);
    EXPECT_EQ(CursorY(), 6);
    EXPECT_EQ(data.InFLen, c.inflen);
    EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");  // nothing confirmed
    EXPECT_TRUE(hl.speaker->tones.empty());
  }
}

// What a frequency field takes while it is typed: every digit in each of its
// seven places, on both sides, with nothing judged before Enter; no other
// character, and no tone for one.
TEST_F(GridTest, AFrequencyFieldTakesEveryDigitInEveryPlaceAndNothingElse) {
  for (unsigned column : {kRxFreqColumn, kTxFreqColumn}) {
    const int x = column == kRxFreqColumn ? 20 : 50;
    for (char d = '0'; d <= '9'; ++d) {
      SCOPED_TRACE(testing::Message() << "column " << column << ", digit " << d);
      Restart(1, 1);
      if (column == kTxFreqColumn) Press({key::Tab, key::Tab});
      ASSERT_EQ(data.InFlag, column);
      // Seven equal digits give texts such as 000.0000 and 999.9999, which are accepted while
      // typing because the check waits for Enter.
      TypeInGrid(std::string(7, d));
      const std::string shown = std::string(3, d) + "." + std::string(4, d);
      EXPECT_EQ(ScreenText(x, x + 7, 6), shown);
      EXPECT_EQ(column == kRxFreqColumn ? data.RxFBuf : data.TxFBuf, shown);
      EXPECT_EQ(CursorX(), x + 7);
      EXPECT_TRUE(hl.speaker->tones.empty());
    }
    Restart(1, 1);
    if (column == kTxFreqColumn) Press({key::Tab, key::Tab});
    // Two digits leave the cursor in the middle of the field, so a character wrongly taken would
    // show as a changed cell or a moved cursor.
    TypeInGrid("15");
    const auto before = platform::Video();
    // Starting at 0x20 leaves out the control codes. The digits are skipped because the field does
    // take them.
    for (int c = 0x20; c < 0x100; ++c) {
      if (c >= '0' && c <= '9') continue;
      InputData(platform::CharKey(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(platform::Video().cells, before.cells) << "column " << column;
    EXPECT_EQ(CursorX(), x + 2) << "column " << column;
    EXPECT_TRUE(hl.speaker->tones.empty()) << "column " << column;
  }
}

TEST_F(GridTest, TypedDigitsShowAsTheCurrentCell) {
  TypeInGrid("16");
  EXPECT_EQ(CellAttr(20, 6), Attr(ui.white, ui.gray));
  EXPECT_EQ(CellAttr(21, 6), Attr(ui.white, ui.gray));
  // Column 28 is just past the field, which covers 20 to 27, so the unit must not take the colour
  // of the current cell.
  EXPECT_EQ(CellAttr(28, 6), Attr(ui.yellow, ui.green));  // "MHz"
  EXPECT_EQ(Shape(), ui.HCURSOR);
}

TEST_F(GridTest, EscRestoresTheRecordAndEndFindsTheLastDigit) {
  Program(0, "150.1250", "___.____");
  Redraw();
  EXPECT_EQ(data.InFLen, 7);
  // The cursor stands at the start of a full field, and digits overwrite in place: 97 over
  // 150.1250 gives 970.1250. Esc then reads the record again, which typing has not touched.
  TypeInGrid("97");
  EXPECT_EQ(data.RxFBuf, "970.1250");
  Press({key::Esc});
  EXPECT_EQ(data.RxFBuf, "150.1250");
  EXPECT_EQ(ScreenText(20, 27, 6), "150.1250");
  EXPECT_EQ(data.JobX, 20);
  Press({key::End});
  EXPECT_EQ(data.JobX, 27);
  // A second End must stay at 27, the start column 20 plus the length 7.
  Press({key::End});
  EXPECT_EQ(data.JobX, 27);
}

TEST_F(GridTest, EscAfterDelOnAnEmptyRecordGivesTheEmptyField) {
  TypeInGrid("15");
  Press({key::Esc});
  EXPECT_EQ(data.RxFBuf, "___.____");
  EXPECT_EQ(data.InFLen, 0);
  EXPECT_EQ(data.JobX, 20);
}

TEST_F(GridTest, KeysOfTheFieldDoNothingInToneColumns) {
  Program(0, "150.1250", "150.1250");
  Redraw();
  Press({key::Tab});
  ASSERT_EQ(data.InFlag, 2u);
  // A copy of the whole screen, so that a change anywhere shows, not just in the tone cell.
  auto before = platform::Video();
  TypeInGrid("123");
  Press({key::Esc, key::Left, key::Right, key::Home, key::End, key::Del});
  EXPECT_EQ(platform::Video().cells, before.cells);
  EXPECT_EQ(data.JobX, 35);
  EXPECT_EQ(data.ChBuf[0].RxTStr, "     NO    ");
}

TEST_F(GridTest, TransmitFieldOffersTheReceiveFrequency) {
  Program(0, "150.1250", "___.____");
  Redraw();
  Press({key::Tab, key::Tab});
  ASSERT_EQ(data.InFlag, 3u);
  // The record has no transmit frequency, so the field is filled from the receive side. Enter then
  // stores the offer as if it had been typed, and also sets TxInhibit to 1.
  EXPECT_EQ(data.TxFBuf, "150.1250");
  EXPECT_EQ(ScreenText(50, 57, 6), "150.1250");
  EXPECT_EQ(CellAttr(50, 6), Attr(ui.white, ui.gray));
  EXPECT_EQ(data.InFLen, 7);
  EXPECT_EQ(data.JobX, 50);
  EXPECT_EQ(CursorX(), 50);
  EXPECT_EQ(Shape(), ui.HCURSOR);
  Press({key::Enter});
  EXPECT_EQ(data.ChBuf[0].TxFStr, "150.1250");
  EXPECT_EQ(data.ChBuf[0].TxInhibit, 1);
  EXPECT_EQ(data.InFlag, 4u);
}

TEST_F(GridTest, TransmitFieldKeepsItsOwnValidFrequency) {
  Program(0, "150.1250", "151.0000");
  Redraw();
  // Going back from column 1 wraps round to 4, and the second step reaches 3.
  Press({key::ShiftTab, key::ShiftTab});
  ASSERT_EQ(data.InFlag, 3u);
  EXPECT_EQ(data.TxFBuf, "151.0000");
  // One digit replaces only the first place of the stored frequency; the rest stays, giving
  // 451.0000.
  TypeInGrid("4");
  EXPECT_EQ(data.TxFBuf, "451.0000");
  EXPECT_EQ(ScreenText(50, 57, 6), "451.0000");
}

// Enter on a frequency that is not a frequency of the band: the warning, the
// message on the status line until a key, and nothing stored.
TEST_F(GridTest, InvalidFrequencyIsRefusedWithTheMessage) {
  struct Case {
    const char* typed;
  };
  // An unfinished entry, a frequency that only a UHF set takes, and two that lie 0.0001 below 148
  // and above 175 MHz.
  const Case cases[] = {{"15"}, {"4500000"}, {"1479999"}, {"1750001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Restart(1, 1);
    data.ChBuf[0].RxFStr = "___.____";
    TypeInGrid(c.typed);
    std::string typed = data.RxFBuf;
    int x = data.JobX;
    // Queued before Enter, because the refusal waits for a key inside that one call. The check
    // further down that no key is left shows it was used up.
    Keys({platform::CharKey('k')});
    Press({key::Enter});
    // The screen the key was waited for.
    const auto& shown = hl.console->last;
    auto at = [&](int cx) { return shown.cells[(24 * 80 + cx - 1) * 2]; };
    std::string msg;
    for (int cx = 13; cx < 13 + 57; ++cx) msg += static_cast<char>(at(cx));
    EXPECT_EQ(msg, " Invalid frequency entered. Press any key to continue... ");
    EXPECT_EQ(shown.cells[(24 * 80 + 13 - 1) * 2 + 1], Attr(ui.white, ui.red));
    EXPECT_EQ(shown.cur_shape, ui.OFF);
    // Must end the test when there is no tone, as front() on an empty list is undefined.
    ASSERT_FALSE(hl.speaker->tones.empty());
    EXPECT_EQ(hl.speaker->tones.front().hz, 65);
    EXPECT_TRUE(hl.console->keys.empty());
    // Afterwards: status line back, same cell, same text.
    EXPECT_EQ(ScreenText(2, 9, 25), "  Prompt");
    EXPECT_EQ(ScreenText(14, 23, 25), "F7 Up Load");
    EXPECT_EQ(Shape(), ui.HCURSOR);
    EXPECT_EQ(data.InFlag, 1u);
    EXPECT_EQ(data.RxFBuf, typed);
    EXPECT_EQ(data.JobX, x);
    EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
    EXPECT_EQ(data.ChBuf[0].RxInhibit, 0);
  }
}

TEST_F(GridTest, FrequencyOffTheRasterStaysInTheCell) {
  // The number is inside the band, unlike the cases above, but does not fall on a channel step, so
  // Enter refuses it just the same.
  TypeInGrid("1480010");
  Keys({platform::CharKey('k')});
  Press({key::Enter});
  EXPECT_EQ(data.InFlag, 1u);
  EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
  EXPECT_EQ(data.RxFBuf, "148.0010");
  EXPECT_EQ(Shape(), ui.HCURSOR);
}

TEST_F(GridTest, UhfSetTakesUhfFrequencies) {
  // Model 2 makes a UHF set. The check follows the model: a VHF set refuses 450.0000, while this
  // one stores 450.1250 and moves on.
  Restart(1, 2);
  TypeInGrid("4501250");
  Press({key::Enter});
  EXPECT_EQ(data.ChBuf[0].RxFStr, "450.1250");
  EXPECT_EQ(data.InFlag, 2u);
}

TEST_F(GridTest, DelAndEnterEmptiesTheReceiveSide) {
  data_buffer& ch = data.ChBuf[0];
  Program(0, "150.1250", "151.0000");
  ch.RxInhibit = 1;
  ch.RxTKind = 1;
  ch.RxTNo = 5;
  ch.RxTStr = "CTCSS  77.0";
  Redraw();
  Press({key::Del, key::Enter});
  EXPECT_EQ(ch.RxFStr, "___.____");
  EXPECT_EQ(ch.RxTKind, 0);
  EXPECT_EQ(ch.RxTNo, 0);
  EXPECT_EQ(ch.RxTStr, "     NO    ");
  // Emptying the receive side clears its frequency and tone but leaves RxInhibit at 1, and the
  // transmit side is not touched.
  EXPECT_EQ(ch.RxInhibit, 1);
  EXPECT_EQ(ch.TxFStr, "151.0000");
  EXPECT_EQ(data.InFlag, 2u);
  EXPECT_EQ(ScreenText(35, 45, 6), "     NO    ");
  EXPECT_EQ(ScreenText(20, 27, 6), "___.____");
}

TEST_F(GridTest, DelAndEnterEmptiesTheTransmitSide) {
  data_buffer& ch = data.ChBuf[0];
  Program(0, "150.1250", "151.0000");
  ch.TxInhibit = 1;
  ch.TxTKind = 2;
  ch.TxTNo = 3;
  ch.TxTStr = "DCS     026";
  Redraw();
  Press({key::Tab, key::Tab, key::Del, key::Enter});
  EXPECT_EQ(ch.TxFStr, "___.____");
  EXPECT_EQ(ch.TxTKind, 0);
  EXPECT_EQ(ch.TxTNo, 0);
  // Unlike RxInhibit on the receive side, TxInhibit falls back to 0 when its frequency is emptied.
  EXPECT_EQ(ch.TxInhibit, 0);
  EXPECT_EQ(ch.TxTStr, "     NO    ");
  EXPECT_EQ(ch.RxFStr, "150.1250");
}

TEST_F(GridTest, ToneCellWithoutFrequencyTakesNoToneWithoutThePicker) {
  data_buffer& ch = data.ChBuf[0];
  ch.RxTKind = 1;
  ch.RxTNo = 9;
  ch.RxTStr = "CTCSS  88.5";
  ch.TxTStr = "CTCSS  88.5";
  Redraw();
  Press({key::Tab, key::Enter});  // no key queued: a picker would wait for one
  EXPECT_EQ(ch.RxTStr, "     NO    ");
  // Just the text is set to NO; the kind and number of the tone keep their old values. Enter still
  // moves on to the next column.
  EXPECT_EQ(ch.RxTKind, 1);
  EXPECT_EQ(ch.RxTNo, 9);
  EXPECT_EQ(data.InFlag, 3u);
  Press({key::Tab, key::Enter});
  EXPECT_EQ(ch.TxTStr, "     NO    ");
  EXPECT_EQ(data.WorkCh, 1);
  EXPECT_EQ(windows.WCnT, 0);
}

}  // namespace
}  // namespace kb
