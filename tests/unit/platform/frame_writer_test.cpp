// The frames the console writes itself, on a pseudo-terminal under real
// terminal descriptions: the exact bytes of small changes, the attributes
// the terminal keeps from one frame to the next, the resets before what is
// not a frame, the bottom-right cell, and random frames that must leave the
// terminal showing what a painting from scratch shows.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/present_bytes.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "support/test_terminals.h"
#include "support/vt_screen.h"

namespace kb::platform {
namespace {

using bench::PtyTerminal;
using test::TestTerminals;
using test::VtScreen;

std::string Visible(const std::string& bytes) {
  std::string v;
  for (char c : bytes) {
    if (c == '\033') {
      v += "\\e";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      v += '^';
      v += static_cast<char>(c + 64);
    } else {
      v += c;
    }
  }
  return v;
}

void Put(ScreenImage& s, int x, int y, char ch, std::uint8_t attr) {
  s.cells[(y * kCols + x) * 2] = static_cast<std::uint8_t>(ch);
  s.cells[(y * kCols + x) * 2 + 1] = attr;
}

// White on blue blanks, the cursor hidden at the top-left.
ScreenImage BlueScreen() {
  ScreenImage s;
  for (int i = 0; i < kCols * kRows; ++i) {
    s.cells[i * 2] = ' ';
    s.cells[i * 2 + 1] = 0x1F;
  }
  s.cur_x = s.cur_y = 1;
  s.cur_shape = 0;
  return s;
}

// Terminals with automatic margins but without the eat-newline glitch.
constexpr std::string_view kCornerTerminals =
    // The corner with the margins off.
    "kbtest-margins|wraps at once; can turn the margins off,\n"
    "\txenl@, use=xterm-256color,\n"
    // ... nor a way to turn them off: the corner by inserting.
    "kbtest-insert|wraps at once; can insert,\n"
    "\txenl@, rmam@, smam@, use=xterm-256color,\n"
    // ... nor one to insert: the corner is left as it is.
    "kbtest-bare|wraps at once; nothing else,\n"
    "\txenl@, rmam@, smam@, smir@, rmir@, ich@, ich1@, ech@, use=xterm-256color,\n";

// One change against the blue screen, and what each terminal is sent for it.
struct ByteCase {
  const char* what;
  std::function<void(ScreenImage&)> before;  // in both frames
  std::function<void(ScreenImage&)> change;  // in the second
  const char* xterm;  // xterm-256color
  const char* tmux;   // tmux-256color
  const char* linux_console;
  const char* vt100;
  const char* mono;  // xterm-mono
};

const char* const kTerms[] = {"xterm-256color", "tmux-256color", "linux", "vt100", "xterm-mono"};

TEST(FrameBytes, SmallChangesUnderEachTerminalType) {
  auto none = [](ScreenImage&) {};
  const ByteCase cases[] = {
      {"the foreground alone", none, [](ScreenImage& s) { Put(s, 10, 10, 'A', 0x1E); },
       "\\e[11;11H\\e[93mA\\e[H", "\\e[11;11H\\e[93mA\\e[H", "\\e[11;11H\\e[33mA\\e[H",
       "\\e[11;11HA\\e[H", "\\e[11;11HA\\e[H"},
      {"the background alone", none, [](ScreenImage& s) { Put(s, 10, 10, 'A', 0x4F); },
       "\\e[11;11H\\e[41mA\\e[H", "\\e[11;11H\\e[41mA\\e[H", "\\e[11;11H\\e[41mA\\e[H",
       "\\e[11;11HA\\e[H", "\\e[11;11HA\\e[H"},
      {"both colours, bold off", none, [](ScreenImage& s) { Put(s, 10, 10, 'A', 0x70); },
       "\\e[11;11H\\e[30;47mA\\e[H", "\\e[11;11H\\e[30;47mA\\e[H",
       "\\e[11;11H\\e[0;30;47mA\\e[H", "\\e[11;11H\\e[0;7m^OA\\e[H", "\\e[11;11H\\e[m\\e[7mA\\e[H"},
      {"blink on, then off", none,
       [](ScreenImage& s) {
         Put(s, 10, 10, 'A', 0x9F);
         Put(s, 11, 10, 'B', 0x1F);
       },
       "\\e[11;11H\\e[5mA\\e[0;97;44mB\\e[H", "\\e[11;11H\\e[5mA\\e[0;97;44mB\\e[H",
       "\\e[11;11H\\e[5mA\\e[0;1;37;44mB\\e[H", "\\e[11;11H\\e[5mA\\e[0;1m^OB\\e[H",
       "\\e[11;11HAB\\e[H"},
      {"black on black: a blank", none, [](ScreenImage& s) { Put(s, 10, 10, 'Q', 0x00); },
       "\\e[11;11H\\e[37;40m \\e[H", "\\e[11;11H\\e[37;40m \\e[H", "\\e[11;11H\\e[0;37;40m \\e[H",
       "\\e[11;11H\\e[m^OQ\\e[H", "\\e[11;11H\\e[mQ\\e[H"},
      {"dark gray on black", none, [](ScreenImage& s) { Put(s, 10, 10, 'A', 0x08); },
       "\\e[11;11H\\e[90;40mA\\e[H", "\\e[11;11H\\e[90;40mA\\e[H", "\\e[11;11H\\e[0;37;40mA\\e[H",
       "\\e[11;11HA\\e[H", "\\e[11;11HA\\e[H"},
      {"one unchanged cell between: sent again", none,
       [](ScreenImage& s) {
         Put(s, 10, 10, 'A', 0x1F);
         Put(s, 12, 10, 'C', 0x1F);
       },
       "\\e[11;11HA C\\e[H", "\\e[11;11HA C\\e[H", "\\e[11;11HA C\\e[H", "\\e[11;11HA C\\e[H",
       "\\e[11;11HA C\\e[H"},
      {"one unchanged cell of another look between",
       [](ScreenImage& s) { Put(s, 11, 10, 'x', 0x4F); },
       [](ScreenImage& s) {
         Put(s, 10, 10, 'A', 0x1F);
         Put(s, 12, 10, 'C', 0x1F);
       },
       // The first frame ended in the x's look, which the monochrome terminals
       // show as they show the blue.
       "\\e[11;11H\\e[44mA\\e[CC\\e[H", "\\e[11;11H\\e[44mA\\e[CC\\e[H",
       "\\e[11;11H\\e[44mA\\e[CC\\e[H", "\\e[11;11HAxC\\e[H", "\\e[11;11HAxC\\e[H"},
      {"far along the row", none,
       [](ScreenImage& s) {
         Put(s, 10, 10, 'A', 0x1F);
         Put(s, 40, 10, 'B', 0x1F);
       },
       "\\e[11;11HA\\e[29CB\\e[H", "\\e[11;11HA\\e[29CB\\e[H", "\\e[11;11HA\\e[29CB\\e[H",
       "\\e[11;11HA\\e[29CB\\e[H", "\\e[11;11HA\\e[29CB\\e[H"},
      {"the row below, and the start of the next", none,
       [](ScreenImage& s) {
         Put(s, 10, 10, 'A', 0x1F);
         Put(s, 10, 11, 'B', 0x1F);
         Put(s, 0, 12, 'C', 0x1F);
       },
       "\\e[11;11HA^J^HB^J^MC\\e[H", "\\e[11;11HA^J^HB^J^MC\\e[H",
       "\\e[11;11HA^J^HB^J^MC\\e[H", "\\e[11;11HA^J^HB^J^MC\\e[H",
       "\\e[11;11HA^J^HB^J^MC\\e[H"},
      {"a row above, to the left: the absolute move is shorter", none,
       [](ScreenImage& s) {
         Put(s, 30, 5, 'A', 0x1F);
         s.cur_x = 21;
         s.cur_y = 4;
       },
       "\\e[6;31HA\\e[4;21H", "\\e[6;31HA\\e[4;21H", "\\e[6;31HA\\e[4;21H",
       "\\e[6;31HA\\e[4;21H", "\\e[6;31HA\\e[4;21H"},
      {"a run of one character", none,
       [](ScreenImage& s) {
         for (int x = 10; x < 30; ++x) Put(s, x, 10, '-', 0x1F);
       },
       "\\e[11;11H-\\e[19b\\e[H", "\\e[11;11H--------------------\\e[H",
       "\\e[11;11H--------------------\\e[H", "\\e[11;11H--------------------\\e[H",
       "\\e[11;11H--------------------\\e[H"},
      {"a run of a box-drawing character: never repeated", none,
       [](ScreenImage& s) {
         for (int x = 10; x < 30; ++x) Put(s, x, 10, '\xCD', 0x1F);
       },
       "\\e[11;11H════════════════════\\e[H", "\\e[11;11H════════════════════\\e[H",
       "\\e[11;11H════════════════════\\e[H", "\\e[11;11H════════════════════\\e[H",
       "\\e[11;11H════════════════════\\e[H"},
      {"a run of blanks in another colour", none,
       [](ScreenImage& s) {
         for (int x = 10; x < 30; ++x) Put(s, x, 10, ' ', 0x4F);
       },
       "\\e[11;11H\\e[41m\\e[20X\\e[H", "\\e[11;11H\\e[41m                    \\e[H",
       "\\e[11;11H\\e[41m\\e[20X\\e[H", "\\e[11;11H                    \\e[H",
       "\\e[11;11H                    \\e[H"},
  };
  for (int term = 0; term < 5; ++term) {
    PtyTerminal t(kTerms[term]);
    for (const ByteCase& c : cases) {
      SCOPED_TRACE(std::string(kTerms[term]) + ": " + c.what);
      ScreenImage s = BlueScreen();
      c.before(s);
      t.present(s);
      c.change(s);
      const char* expected[] = {c.xterm, c.tmux, c.linux_console, c.vt100, c.mono};
      EXPECT_EQ(Visible(t.present(s)), expected[term]);
      t.present(BlueScreen());
    }
  }
}

// A screen drawn for a monochrome adapter, on terminals with and without
// colours: each attribute as such an adapter shows it, in the terminal's own
// colours.
TEST(FrameBytes, TheMonochromeAdapterShowsAttributesNotColours) {
  struct Case {
    std::uint8_t attr;
    char32_t shown;  // the character, or a blank
    std::uint8_t attrs;
  };
  constexpr std::uint8_t R = test::kVtReverse, U = test::kVtUnderline, B = test::kVtBold, K = test::kVtBlink;
  const Case cases[] = {
      {0x07, U'A', 0},     {0x77, U'A', 0},     {0x17, U'A', 0},     {0x11, U'A', 0},
      {0x71, U'A', 0},     {0x70, U'A', R},     {0x78, U'A', R | B}, {0xF0, U'A', R | K},
      {0x7F, U'A', B},     {0x0F, U'A', B},     {0x01, U'A', U},     {0x09, U'A', U | B},
      {0x81, U'A', U | K}, {0x87, U'A', K},     {0xFF, U'A', B | K}, {0x00, U' ', 0},
      {0x08, U' ', 0},     {0x80, U' ', 0},     {0x88, U' ', 0},
  };
  struct Term {
    const char* name;
    bool underline, blink;
  };
  for (const Term& term : {Term{"xterm-256color", true, true}, Term{"linux", true, true},
                           Term{"rxvt-unicode", true, true}, Term{"vt100", true, true},
                           Term{"cons25", false, true}}) {
    SCOPED_TRACE(term.name);
    PtyTerminal t(term.name);
    VtScreen vt(kCols, kRows);
    ScreenImage s = BlueScreen();
    s.monochrome = true;
    for (std::size_t i = 0; i < std::size(cases); ++i) Put(s, static_cast<int>(i), 3, 'A', cases[i].attr);
    vt.feed(t.present(s));
    EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.front();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      std::uint8_t want = cases[i].attrs;
      if (!term.underline) want &= static_cast<std::uint8_t>(~U);
      if (!term.blink) want &= static_cast<std::uint8_t>(~K);
      const test::VtCell& got = vt.at(static_cast<int>(i), 3);
      EXPECT_TRUE(test::LooksSame(got, test::VtCell{cases[i].shown, -1, -1, want}))
          << std::hex << int(cases[i].attr) << ": " << std::dec << static_cast<unsigned>(got.ch) << " in "
          << got.fg << " on " << got.bg << ", attributes " << int(got.attrs);
    }
    EXPECT_TRUE(test::LooksSame(vt.at(40, 10), test::VtCell{U' ', -1, -1, 0})) << "white on blue: normal";
  }
}

// Nothing resets the attributes at the end of a frame: the next frame goes
// on in them, and sends none while the look stays.
TEST(FrameBytes, TheAttributesCarryOverBetweenFrames) {
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    SCOPED_TRACE(term);
    PtyTerminal t(term);
    ScreenImage s = BlueScreen();
    VtScreen vt(kCols, kRows);
    vt.feed(t.present(s));  // ends in white on blue
    Put(s, 6, 5, 'B', 0x1F);
    std::string same = t.present(s);
    EXPECT_EQ(Visible(same), "\\e[6;7HB\\e[H");
    Put(s, 7, 5, 'C', 0xCE);  // blinking yellow on red: no reset for it
    std::string blink = t.present(s);
    EXPECT_NE(blink.find("\033[5;"), std::string::npos) << Visible(blink);
    Put(s, 8, 5, 'D', 0x4E);  // the blink alone goes: a reset, and the rest again
    std::string steady = t.present(s);
    EXPECT_NE(steady.find("\033[0;"), std::string::npos) << Visible(steady);
    for (const std::string& frame : {same, blink, steady}) {
      EXPECT_EQ(frame.find("\033[m"), std::string::npos) << Visible(frame);
      EXPECT_EQ(frame.find("\033[39;49m"), std::string::npos) << Visible(frame);
      vt.feed(frame);
    }
    EXPECT_EQ(vt.at(7, 5).attrs & test::kVtBlink, test::kVtBlink);
    EXPECT_EQ(vt.at(8, 5).attrs & test::kVtBlink, 0);
    EXPECT_EQ(vt.at(8, 5).ch, U'D');
    EXPECT_EQ(vt.at(8, 5).bg, 1);  // red
    EXPECT_TRUE(vt.unknown.empty());
  }
}

// The cursor-shape codes, the size notice and leaving are written with the
// attributes reset; the next frame sets them anew.
TEST(FrameBytes, ResetBeforeWhatIsNotAFrame) {
  PtyTerminal t("tmux-256color");
  ScreenImage s = BlueScreen();
  Put(s, 0, 0, 'A', 0xCE);
  t.present(s);
  s.cur_shape = 14;
  Put(s, 1, 0, 'B', 0xCE);
  std::string shaped = t.present(s);
  EXPECT_EQ(Visible(shaped), "\\e[C\\e[5;93;41mB^M\\e[34h\\e[?25h\\e[m\\e[1 q");
  Put(s, 2, 0, 'C', 0xCE);
  EXPECT_EQ(Visible(t.present(s)), "\\e[2C\\e[5;93;41mC^M");
  // No reset where the shape stays; the three cells in the pen's look are
  // shorter than the move past them.
  Put(s, 3, 0, 'D', 0x1F);
  EXPECT_EQ(Visible(t.present(s)), "ABC\\e[0;97;44mD^M");
  std::string left = t.end_console();
  EXPECT_EQ(Visible(left).rfind("\\e[39;49m\\e[m^O\\e[2 q", 0), 0u) << Visible(left);
}

TEST(FrameBytes, TheNoticeStartsFromAReset) {
  PtyTerminal t("xterm-256color");
  t.present(BlueScreen());  // ends in white on blue
  t.resize(60, 20);
  EXPECT_EQ(t.console().wait_key(0), -1);
  std::string notice = t.take_output();
  EXPECT_EQ(Visible(notice).rfind("\\e[m\\e[H\\e[2JThis program needs", 0), 0u) << Visible(notice);
}

// ncurses itself sends nothing after setting the terminal up: reading keys
// refreshes no window, and ending the console sends only the leaving bytes
// (the Linux console's description has no keypad mode, after which ncurses
// would otherwise have kept its set-up bytes until its end). Leaving resets
// the attributes before anything else.
TEST(FrameBytes, NcursesWritesNothingOfItsOwn) {
  const std::pair<const char*, const char*> leaving[] = {
      {"linux", "\\e[39;49m\\e[m^O\\e[?25h\\e[?0c\\e[H\\e[J"},
      {"xterm-256color",
       "\\e[39;49m\\e(B\\e[m\\e[2 q\\e[?12l\\e[?25h\\e[?1l\\e>\\e[H\\e[2J\\e[?1049l\\e[23;0;0t"}};
  for (auto [term, left] : leaving) {
    SCOPED_TRACE(term);
    PtyTerminal t(term);
    ScreenImage s = BlueScreen();
    t.present(s);
    t.type("a");
    EXPECT_EQ(t.console().wait_key(1000), CharKey('a'));
    EXPECT_EQ(t.console().wait_key(20), -1);
    EXPECT_EQ(t.take_output(), "");
    // Attributes reset first, the screen cleared, nothing after.
    EXPECT_EQ(Visible(t.end_console()), left);
  }
}

// An exactly 80 x 25 terminal: the bottom-right cell is written without a
// scroll, with the eat-newline glitch, the margins off, or by inserting its
// left neighbour before it; a terminal with none of these leaves it.
TEST(FrameBytes, TheBottomRightCellNeverScrolls) {
  TestTerminals extra(kCornerTerminals);
  ASSERT_TRUE(extra.ok()) << "tic could not compile the test descriptions";
  struct Corner {
    const char* term;
    bool xenl;
    bool drawn;
  };
  const Corner corners[] = {{"xterm-256color", true, true}, {"tmux-256color", true, true},
                            {"linux", true, true},          {"vt100", true, true},
                            {"kbtest-margins", false, true}, {"kbtest-insert", false, true},
                            {"ansi", false, true},          {"kbtest-bare", false, false}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.term);
    PtyTerminal t(c.term);
    VtScreen vt(kCols, kRows, c.xenl);
    ScreenImage s = BlueScreen();
    Put(s, 78, 24, 'Y', 0x1E);
    Put(s, 79, 24, 'Z', 0x4F);
    vt.feed(t.present(s));
    Put(s, 79, 24, 'W', 0x70);
    vt.feed(t.present(s));
    EXPECT_EQ(vt.scrolls, 0);
    EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.front();
    EXPECT_EQ(vt.at(78, 24).ch, U'Y');
    EXPECT_EQ(vt.at(79, 24).ch, c.drawn ? U'W' : U' ');
    EXPECT_EQ(vt.at(0, 0).ch, U' ');
    EXPECT_EQ(vt.cursor_x, 0);
    EXPECT_EQ(vt.cursor_y, 0);
  }
}

// Random windows, texts, colours and cursors, frame after frame: the
// terminal always shows what a painting from scratch shows, with the cursor
// at its cell, and never scrolls.
struct Terminal {
  const char* term;
  bool xenl = true;
  bool hides = true;  // the cursor can be hidden
};

void ExpectFramesAsFromScratch(Terminal term, int cols, int rows, unsigned seed) {
  SCOPED_TRACE(std::string(term.term) + " " + std::to_string(cols) + " x " + std::to_string(rows));
  PtyTerminal t(term.term, cols, rows);
  VtScreen vt(cols, rows, term.xenl);
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::uint8_t attrs[] = {0x1F, 0x1E, 0x70, 0x74, 0x07, 0x08, 0x00, 0x4F, 0x9F, 0xCE,
                                0x30, 0x3F, 0x2A, 0x01, 0x78, 0x0F, 0xF0, 0x11};
  const std::uint8_t chars[] = {' ', 'A', 'z', '-', 0xCD, 0xBA, 0xC9, 0xDB, 0xB0, 0x10, 0x00, 0xFF};
  ScreenImage s = BlueScreen();
  const int ox = (cols - kCols) / 2, oy = (rows - kRows) / 2;
  for (int frame = 0; frame < 120; ++frame) {
    int changes = 1 + pick(4);
    for (int k = 0; k < changes; ++k) {
      int x0 = pick(kCols), y0 = pick(kRows);
      int w = 1 + pick(k == 0 ? 40 : 6), h = 1 + pick(k == 0 ? 8 : 2);
      std::uint8_t a = attrs[pick(sizeof attrs)];
      bool text = pick(2) == 0;
      for (int y = y0; y < y0 + h && y < kRows; ++y)
        for (int x = x0; x < x0 + w && x < kCols; ++x)
          Put(s, x, y, static_cast<char>(text ? chars[pick(sizeof chars)] : ' '), a);
    }
    if (pick(3) == 0) Put(s, 79, 24, static_cast<char>(chars[pick(sizeof chars)]), attrs[pick(sizeof attrs)]);
    s.cur_x = 1 + pick(kCols);
    s.cur_y = 1 + pick(kRows);
    const std::uint8_t shapes[] = {0, 1, 7, 14, kNormalCursorShape};
    s.cur_shape = shapes[pick(5)];
    vt.feed(t.present(s));
    ASSERT_EQ(vt.scrolls, 0) << "frame " << frame;
    ASSERT_TRUE(vt.unknown.empty()) << vt.unknown.front();
    EXPECT_EQ(vt.cursor_x, ox + s.cur_x - 1) << "frame " << frame;
    EXPECT_EQ(vt.cursor_y, oy + s.cur_y - 1) << "frame " << frame;
    EXPECT_EQ(vt.cursor_visible, s.cur_shape != 0 || !term.hides);
    if (frame % 10 != 9) continue;
    // The same size again: the console paints everything anew.
    t.resize(cols, rows);
    EXPECT_EQ(t.console().wait_key(0), -1);
    std::string whole = t.take_output() + t.present(s);
    VtScreen fresh(cols, rows, term.xenl);
    fresh.feed(whole);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        ASSERT_TRUE(test::LooksSame(vt.at(x, y), fresh.at(x, y)))
            << "frame " << frame << ", cell " << x << "," << y << ": "
            << static_cast<unsigned>(vt.at(x, y).ch) << " against "
            << static_cast<unsigned>(fresh.at(x, y).ch);
    vt.feed(whole);
  }
}

TEST(FrameBytes, RandomFramesShowWhatAPaintingFromScratchShows) {
  // rxvt-unicode and cons25 take colours and attributes from their
  // descriptions, not as one standard sequence.
  const Terminal terms[] = {{"xterm-256color"}, {"tmux-256color"}, {"linux"},
                            {"vt100", true, false}, {"xterm-mono", true, false},
                            {"ansi", false, false}, {"screen"}, {"rxvt-unicode"},
                            {"cons25", false, false}};
  unsigned seed = 1;
  for (const Terminal& term : terms) ExpectFramesAsFromScratch(term, kCols, kRows, seed++);
  // Centred in a larger terminal.
  ExpectFramesAsFromScratch({"xterm-256color"}, 101, 30, seed++);
  ExpectFramesAsFromScratch({"tmux-256color"}, 81, 26, seed++);
}

}  // namespace
}  // namespace kb::platform
