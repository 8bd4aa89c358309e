// The real terminal console on a pseudo-terminal: the bytes that terminals
// send become BIOS key codes, and presenting sends what changed, in the PC's
// colours and characters.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bench/present_bytes.h"
#include "support/headless.h"
#include "support/vt_screen.h"
#include "platform/keycodes.h"

namespace kb::platform {
namespace {

using bench::PtyTerminal;
using test::VtCell;
using test::VtScreen;

// A cell as the terminal model shows it: character, terminal colours, attributes.
VtCell Shown(char32_t ch, int fg, int bg, std::uint8_t attrs = 0) { return VtCell{ch, fg, bg, attrs}; }

std::string Visible(const std::string& bytes) {
  std::string v;
  for (char c : bytes) v += c == '\033' ? std::string("\\e") : std::string(1, c);
  return v;
}

struct Typed {
  const char* bytes;
  int code;
};

void ExpectKeys(PtyTerminal& t, std::initializer_list<Typed> cases) {
  for (const Typed& c : cases) {
    t.type(c.bytes);
    EXPECT_EQ(t.console().wait_key(2000), c.code) << "bytes \\e" << c.bytes + (c.bytes[0] == 27);
    EXPECT_EQ(t.console().wait_key(0), -1) << "left over after \\e" << c.bytes + 1;
  }
}

// Keys common to both terminal types, as they send them in keypad mode.
const std::initializer_list<Typed> kCommonKeys = {
    {"\033OA", key::Up},         {"\033OB", key::Down},        {"\033OC", key::Right},
    {"\033OD", key::Left},       {"\033[5~", key::PgUp},       {"\033[6~", key::PgDn},
    {"\033[2~", key::Ins},       {"\033[3~", key::Del},        {"\033OP", key::F1},
    {"\033OS", key::F4},         {"\033[15~", key::F5},        {"\033[21~", key::F10},
    {"\033[Z", key::ShiftTab},   {"\033[1;5D", key::CtrlLeft}, {"\033[1;5C", key::CtrlRight},
    {"\033[1;5A", key::CtrlUp},  {"\033[1;5B", key::CtrlDown}, {"\033[1;5H", key::CtrlHome},
    {"\033[1;5F", key::CtrlEnd}, {"\033[5;5~", key::CtrlPgUp}, {"\033[6;5~", key::CtrlPgDn},
    {"\x7f", key::Backspace},    {"\x08", key::Backspace},     {"\r", key::Enter},
    {"\t", key::Tab},            {" ", key::Space},            {"y", 0x1579},
    {"Y", 0x1559},               {"7", 0x0837},                {"\x01", 0x1E01},
    {"\x03", 0x2E03},            {"\033x", key::AltX},         {"\033X", key::AltX},
    {"\033f", key::AltF},        {"\xc3\xa9", 0x0082},  // é in UTF-8
};

TEST(TerminalKeys, XtermDescription) {
  PtyTerminal t("xterm-256color");
  ExpectKeys(t, kCommonKeys);
  // xterm's own Home and End, and those tmux sends under this description.
  ExpectKeys(t, {{"\033OH", key::Home},
                 {"\033OF", key::End},
                 {"\033[1~", key::Home},
                 {"\033[4~", key::End}});
}

TEST(TerminalKeys, TmuxDescription) {
  PtyTerminal t("tmux-256color");
  ExpectKeys(t, kCommonKeys);
  ExpectKeys(t, {{"\033[1~", key::Home}, {"\033[4~", key::End}});
}

TEST(TerminalKeys, EscAloneAndKeysTogether) {
  PtyTerminal t;
  auto start = std::chrono::steady_clock::now();
  t.type("\033");
  EXPECT_EQ(t.console().wait_key(2000), key::Esc);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500));

  t.type("ab\033\033OA\033");
  EXPECT_EQ(t.console().wait_key(1000), CharKey('a'));
  EXPECT_EQ(t.console().wait_key(1000), CharKey('b'));
  EXPECT_EQ(t.console().wait_key(1000), key::Esc);
  EXPECT_EQ(t.console().wait_key(1000), key::Up);
  EXPECT_EQ(t.console().wait_key(1000), key::Esc);
  EXPECT_EQ(t.console().wait_key(0), -1);
}

// Bytes typed at once and the keys they make, in order, and nothing else.
using TypedKeys = std::pair<const char*, std::vector<int>>;
void ExpectTyped(PtyTerminal& t, std::initializer_list<TypedKeys> cases) {
  for (const auto& [bytes, keys] : cases) {
    std::string visible = Visible(bytes);
    t.type(bytes);
    for (int code : keys) EXPECT_EQ(t.console().wait_key(2000), code) << visible;
    EXPECT_EQ(t.console().wait_key(30), -1) << "left over after " << visible;
  }
}

// Descriptions without the sequences that tmux and xterm send for these
// keys: the decoder knows them all the same, and takes unknown ones whole.
TEST(TerminalKeys, SequencesTheDescriptionDoesNotList) {
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    PtyTerminal t(term);
    const int seven = CharKey('7');
    ExpectTyped(t, {
        {"\033[15~", {key::F5}},         {"\033[17~", {key::F6}},
        {"\033[18~", {key::F7}},         {"\033[19~", {key::F8}},
        {"\033[21~", {key::F10}},        {"\033OP", {key::F1}},
        {"\033[1;5C", {key::CtrlRight}}, {"\033[1;5H", {key::CtrlHome}},
        {"\033[6;5~", {key::CtrlPgDn}},  {"\033[19;5~", {0x6500}},
        {"\033[A", {key::Up}},           {"\033OB", {key::Down}},
        {"\033[99~7", {seven}},          {"\033[200~7", {seven}},
        {"\033[?1;2c7", {seven}},        {"\033[1;5X7", {seven}},
        {"7\033[19~7", {seven, key::F8, seven}},
        {"\033x", {key::AltX}},          {"\033S", {key::AltS}},
        {"\033[1\r", {key::Enter}},
    });
    // Cut short: the rest never comes; what came types nothing.
    t.type("\033[1;");
    EXPECT_EQ(t.console().wait_key(200), -1);
    ExpectTyped(t, {{"7", {seven}}});
  }
}

TEST(TerminalKeys, WaitEndsAtItsTimeout) {
  PtyTerminal t;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.console().wait_key(120), -1);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
  EXPECT_GE(took, 115);
  EXPECT_LT(took, 1000);
}

int g_hooks_run = 0;
void CountHook() { ++g_hooks_run; }

TEST(TerminalKeys, HangUpEndsTheProgramThroughItsExit) {
  InstallHeadless();  // its exit service throws ProgramExit
  g_hooks_run = 0;
  AddExitHook(CountHook);
  PtyTerminal t;
  t.hang_up();
  try {
    t.console().wait_key(-1);
    ADD_FAILURE() << "wait_key returned on a dead terminal";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 129);
  }
  EXPECT_EQ(g_hooks_run, 1);
}

// A screen such as the program draws: a frame of double lines and a shadow
// of half blocks on a coloured background.
ScreenImage SampleScreen() {
  ScreenImage s;
  for (int i = 0; i < kCols * kRows; ++i) {
    s.cells[i * 2] = ' ';
    s.cells[i * 2 + 1] = 0x1F;  // white on blue
  }
  for (int x = 0; x < kCols; ++x) {
    s.cells[(kCols + x) * 2] = 0xCD;
    s.cells[(2 * kCols + x) * 2] = 0xDC;
  }
  const std::string text = "KB300V/KB300U  PROGRAMMER";
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.cells[(9 * kCols + 27 + i) * 2] = static_cast<std::uint8_t>(text[i]);
    s.cells[(9 * kCols + 27 + i) * 2 + 1] = 0x70;  // black on gray
  }
  s.cur_x = 20;
  s.cur_y = 6;
  s.cur_shape = 7;
  return s;
}

TEST(TerminalPresent, FirstFrameThenOnlyChanges) {
  PtyTerminal t;
  ScreenImage s = SampleScreen();
  std::string first = t.present(s);
  EXPECT_NE(first.find("\u2550\u2550\u2550"), std::string::npos);  // ═ of 0xCD
  EXPECT_NE(first.find("\u2584\u2584\u2584"), std::string::npos);  // ▄ of 0xDC
  EXPECT_NE(first.find("PROGRAMMER"), std::string::npos);
  VtScreen vt(kCols, kRows);
  vt.feed(first);
  EXPECT_EQ(vt.at(27, 9), Shown(U'K', 0, 7));   // black text on gray
  EXPECT_TRUE(test::LooksSame(vt.at(3, 0), Shown(U' ', 15, 4)));  // on blue
  EXPECT_EQ(vt.at(5, 1), Shown(U'═', 15, 4));
  EXPECT_NE(first.find("\033[6;20H"), std::string::npos);  // cursor to column 20, row 6

  EXPECT_EQ(t.present(s), "");

  // Typing: a character in the cell under the cursor, the cursor one on.
  s.cells[(5 * kCols + 19) * 2] = '1';
  s.cur_x = 21;
  std::string typed = t.present(s);
  EXPECT_NE(typed.find('1'), std::string::npos);
  EXPECT_LT(typed.size(), 40u) << typed.size() << " bytes: " << Visible(typed);

  // A cell away from the cursor costs the moves there and back as well.
  s.cells[(9 * kCols + 40) * 2] = 'X';
  std::string far = t.present(s);
  EXPECT_NE(far.find('X'), std::string::npos);
  EXPECT_LE(far.size(), 40u) << far.size() << " bytes: " << Visible(far);

  s.cur_x = 22;
  EXPECT_LT(t.present(s).size(), 12u);
}

TEST(TerminalPresent, ColoursAndBlink) {
  PtyTerminal t;
  ScreenImage s = SampleScreen();
  s.cells[0] = 'E';
  s.cells[2] = 'F';
  VtScreen vt(kCols, kRows);
  vt.feed(t.present(s));
  s.cells[1] = 0x4F;  // white on red
  std::string red = t.present(s);
  EXPECT_NE(red.find("41m"), std::string::npos) << Visible(red);
  vt.feed(red);
  s.cells[1] = 0xCE;  // bit 7: blinking yellow on red
  std::string blink = t.present(s);
  // Only what changed: blink on, and the foreground.
  EXPECT_NE(blink.find("\033[5;93m"), std::string::npos) << Visible(blink);
  EXPECT_EQ(blink.find("41"), std::string::npos) << Visible(blink);
  vt.feed(blink);
  EXPECT_EQ(vt.at(0, 0), Shown(U'E', 11, 1, test::kVtBlink));
  EXPECT_EQ(vt.at(1, 0), Shown(U'F', 15, 4));
}

TEST(TerminalPresent, CursorShapes) {
  PtyTerminal t("tmux-256color");
  ScreenImage s = SampleScreen();
  std::string under = t.present(s);
  EXPECT_NE(under.find("\033[3 q"), std::string::npos);  // underline
  s.cur_shape = 14;
  std::string block = t.present(s);
  EXPECT_NE(block.find("\033[1 q"), std::string::npos);
  s.cur_shape = 0;
  EXPECT_NE(t.present(s).find("\033[?25l"), std::string::npos);
  s.cur_shape = 1;
  std::string thin = t.present(s);
  EXPECT_NE(thin.find("\033[?25h"), std::string::npos);
  EXPECT_NE(thin.find("\033[5 q"), std::string::npos);
  // The plain-style menus' normal cursor: the terminal's own, shown.
  s.cur_shape = 0;
  t.present(s);
  s.cur_shape = kNormalCursorShape;
  std::string normal = t.present(s);
  EXPECT_NE(normal.find("\033[?25h"), std::string::npos);
  EXPECT_NE(normal.find("\033[2 q"), std::string::npos);
  EXPECT_EQ(normal.find("\033[3 q"), std::string::npos);
}

TEST(TerminalPresent, SmallTerminalShowsANoticeAndDropsKeys) {
  PtyTerminal t("xterm-256color", 80, 24);
  ScreenImage s = SampleScreen();
  std::string notice = t.present(s);
  EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
  EXPECT_NE(notice.find("80 x 24"), std::string::npos) << notice;
  EXPECT_NE(notice.find("press q to leave"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("PROGRAMMER"), std::string::npos);
  t.type("a");
  EXPECT_EQ(t.console().wait_key(100), -1);

  // Larger than needed: the screen comes back, centred.
  t.resize(100, 31);
  EXPECT_EQ(t.console().wait_key(50), -1);
  std::string frame = t.take_output();
  EXPECT_NE(frame.find("PROGRAMMER"), std::string::npos);
  EXPECT_NE(frame.find("\033[9;30H"), std::string::npos);  // the cursor: (20, 6) + (10, 3)
  t.type("q");
  EXPECT_EQ(t.console().wait_key(1000), CharKey('q'));
}

// q leaves from the notice; with work that leaving would lose, only once y
// confirms it, any other key going back to the notice. Ctrl+C ends the
// program as an interrupt does, asked or not.
TEST(TerminalPresent, TheSizeNoticeCanBeLeft) {
  InstallHeadless();  // its exit service throws ProgramExit
  struct Case {
    bool unsaved;
    const char* keys;  // typed after the notice shows
    int status;        // -1: the program goes on
    const char* shown;  // in the last notice
  };
  const Case cases[] = {
      {false, "q", 0, nullptr},
      {false, "Q", 0, nullptr},
      {false, "\x03", 130, nullptr},
      {true, "q", -1, "Press y to leave without saving them,"},
      {true, "qy", 0, nullptr},
      {true, "QY", 0, nullptr},
      {true, "qn", -1, "or press q to leave."},
      {true, "q ", -1, "or press q to leave."},
      {true, "q\033[A", -1, "or press q to leave."},
      {true, "qxqy", 0, nullptr},
      {true, "q\x03", 130, nullptr},
      {true, "\x03", 130, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.keys) + (c.unsaved ? ", unsaved work" : ""));
    g_hooks_run = 0;
    AddExitHook(CountHook);
    Installed().unsaved_work = [&c] { return c.unsaved; };
    PtyTerminal t("xterm-256color", 80, 24);
    t.present(SampleScreen());
    // Sequences that end in a q, and other keys, do nothing.
    t.type("\033[2 q\033qx\033[A");
    EXPECT_EQ(t.console().wait_key(100), -1);
    t.take_output();
    t.type(c.keys);
    if (c.status < 0) {
      EXPECT_EQ(t.console().wait_key(200), -1);
      VtScreen vt(80, 24);
      vt.feed(t.take_output());
      std::u32string all;
      for (int y = 0; y < 24; ++y) all += vt.text(0, y, 80);
      const std::string shown = c.shown;
      EXPECT_NE(all.find(std::u32string(shown.begin(), shown.end())), std::u32string::npos);
      RunExitHooks();
      continue;
    }
    try {
      t.console().wait_key(-1);
      ADD_FAILURE() << "the notice did not end the program";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, c.status);
    }
    EXPECT_EQ(g_hooks_run, 1);
  }
  Installed().unsaved_work = nullptr;
}

// In a terminal narrower than its lines the notice breaks them between
// words, so that all of it can be read.
TEST(TerminalPresent, TheSizeNoticeFitsANarrowTerminal) {
  for (int cols : {79, 50, 40, 24}) {
    SCOPED_TRACE(cols);
    PtyTerminal t("xterm-256color", cols, 20);
    VtScreen vt(cols, 20);
    vt.feed(t.present(SampleScreen()));
    EXPECT_EQ(vt.scrolls, 0);
    std::string words;
    for (int y = 0; y < 20; ++y) {
      std::u32string row = vt.text(0, y, cols);
      while (!row.empty() && row.back() == U' ') row.pop_back();
      if (row.empty()) continue;
      EXPECT_NE(row.front(), U' ') << "row " << y;
      if (!words.empty()) words += ' ';
      words.append(row.begin(), row.end());
    }
    EXPECT_EQ(words, "This program needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) +
                         " x 20. Make the window larger to carry on, or press q to leave.");
  }
}

TEST(TerminalPresent, EightColourTerminalShowsBrightAsBold) {
  PtyTerminal t("xterm");  // 8 colours, 64 pairs
  ScreenImage s = SampleScreen();
  s.cells[0] = 'E';
  s.cells[2] = 'F';
  VtScreen vt(kCols, kRows);
  vt.feed(t.present(s));
  EXPECT_EQ(vt.at(0, 0), Shown(U'E', 7, 4, test::kVtBold));  // white: gray in bold
  s.cells[1] = 0x1E;  // yellow on blue
  vt.feed(t.present(s));
  EXPECT_EQ(vt.at(0, 0), Shown(U'E', 3, 4, test::kVtBold));
  // The terminal is still bold on blue: the foreground alone changes.
  s.cells[3] = 0x1B;  // light cyan on blue
  std::string next = t.present(s);
  EXPECT_NE(next.find("\033[36m"), std::string::npos) << Visible(next);
  vt.feed(next);
  EXPECT_EQ(vt.at(1, 0), Shown(U'F', 6, 4, test::kVtBold));
  s.cells[0] = 'Q';
  s.cells[1] = 0x00;  // black on black: a blank on black
  std::string hidden = t.present(s);
  EXPECT_EQ(hidden.find('Q'), std::string::npos) << Visible(hidden);
  vt.feed(hidden);
  EXPECT_EQ(vt.at(0, 0), Shown(U' ', 7, 0));
}

TEST(TerminalPresent, MonochromeTerminalShowsLightBackgroundsReversed) {
  PtyTerminal t("vt100");
  ScreenImage s;
  for (int i = 0; i < kCols * kRows; ++i) {
    s.cells[i * 2] = ' ';
    s.cells[i * 2 + 1] = 0x07;
  }
  const std::string text = "PROGRAMMER";
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.cells[(9 * kCols + 27 + i) * 2] = static_cast<std::uint8_t>(text[i]);
    s.cells[(9 * kCols + 27 + i) * 2 + 1] = 0x70;  // black on gray
  }
  std::string first = t.present(s);
  std::size_t at = first.find("PROGRAMMER");
  ASSERT_NE(at, std::string::npos) << Visible(first);
  std::string before = first.substr(0, at);
  std::size_t sgr = before.rfind("\033[");
  ASSERT_NE(sgr, std::string::npos);
  EXPECT_NE(before.substr(sgr).find('7'), std::string::npos) << Visible(before.substr(sgr));
  // Box drawing still arrives as Unicode: the locale is UTF-8.
  s.cells[0] = 0xC9;
  EXPECT_NE(t.present(s).find("\u2554"), std::string::npos);
}

TEST(TerminalPresent, RestoreLeavesTheAlternateScreen) {
  PtyTerminal t("tmux-256color");
  ScreenImage s = SampleScreen();
  s.cur_shape = 0;
  t.present(s);
  t.console().restore();
  std::string out = t.take_output();
  std::size_t leave = out.find("\033[?1049l");
  ASSERT_NE(leave, std::string::npos) << Visible(out);
  // The alternate screen is cleared on the way out.
  EXPECT_LT(out.find("\033[H\033[J"), leave) << Visible(out);
  EXPECT_NE(out.find("\033[?25h"), std::string::npos);
  EXPECT_NE(out.find("\033[2 q"), std::string::npos);  // the terminal's own cursor again
}

// Without an alternate screen the program's screen would stay, and the
// shell's prompt land on its last line: the screen is cleared last, the
// cursor left at the top-left.
TEST(TerminalPresent, RestoreWithoutAnAlternateScreenEndsOnACleanScreen) {
  for (const char* term : {"linux", "vt100"}) {
    SCOPED_TRACE(term);
    PtyTerminal t(term);
    t.present(SampleScreen());
    t.console().restore();
    std::string out = t.take_output();
    EXPECT_EQ(out.find("\033[?1049"), std::string::npos) << Visible(out);
    std::size_t clear = out.rfind("\033[H\033[J");
    ASSERT_NE(clear, std::string::npos) << Visible(out);
    EXPECT_EQ(out.substr(clear), "\033[H\033[J") << Visible(out);
  }
}

TEST(TerminalPresent, Bell) {
  PtyTerminal t;
  t.present(SampleScreen());
  t.console().bell();
  EXPECT_EQ(t.take_output(), "\a");
}

}  // namespace
}  // namespace kb::platform
