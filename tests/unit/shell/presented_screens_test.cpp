// The program's screens as real terminals show them: in display variant "3"
// on every terminal, and in every variant on terminals without colours, no
// character is shown in the colour of its own background; without colours
// the marks that colours alone drew (the grid's current cell, a menu's bar,
// the tone picker's choice) stay apart from what surrounds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/present_bytes.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "support/vt_screen.h"
#include "unit/editor/menu_fixture.h"

namespace kb {
namespace {

using test::VtCell;
using test::VtScreen;

// The terminal's own colours stand as light on dark.
constexpr int kOwnForeground = 7, kOwnBackground = 0;

std::pair<int, int> ShownColours(const VtCell& c) {
  int fg = c.fg < 0 ? kOwnForeground : c.fg;
  int bg = c.bg < 0 ? kOwnBackground : c.bg;
  if (c.attrs & test::kVtReverse) std::swap(fg, bg);
  return {fg, bg};
}

bool Reversed(const VtScreen& vt, int x, int y) { return (vt.at(x - 1, y - 1).attrs & test::kVtReverse) != 0; }

struct Screen {
  std::string name;
  platform::ScreenImage image;
};

class PresentedScreensTest : public test::MenuTest {
 protected:
  // A new set in the variant with two channels programmed, the keys through
  // the main loop, those of a dialog queued; the screen as it was left, or
  // as a dialog shows it while it waits for more.
  Screen Take(char variant, const std::string& name, std::vector<int> loop,
              std::vector<int> queued = {}, std::function<void()> arrange = [] {}) {
    StartIn(variant);
    data.JFlag = 1;
    Program(0, "150.0000", "150.5000");
    Program(1, "151.0000", "151.5000");
    Redraw();
    arrange();
    for (int k : queued) hl.console->push(k);
    try {
      for (int k : loop) EditKey(k);
    } catch (const platform::KeysExhausted&) {
    }
    return {name, platform::Video()};
  }

  std::vector<Screen> Screens(char variant) {
    auto row = [](int r) { return [r] { menu.SCur = r; }; };
    std::vector<int> sevens(7, Letter('9'));
    sevens.push_back(key::Enter);
    return {
        Take(variant, "the grid", {}),
        Take(variant, "a tone cell", {key::Tab}),
        Take(variant, "File menu", {key::F1}),
        Take(variant, "sYstem menu", {key::F2}),
        Take(variant, "sYstem menu, its third item", {key::F2, key::Down, key::Down}),
        Take(variant, "Program menu", {key::F3}),
        Take(variant, "Channel options menu", {key::F4}),
        Take(variant, "Option menu", {key::F5}),
        Take(variant, "sUm", {key::F6}),
        Take(variant, "tone picker, DCS list", {key::Tab, key::Enter}, {key::Tab}),
        Take(variant, "tone picker, CTCSS list", {key::Tab, key::Enter}, {key::Tab, key::Tab, key::Down}),
        Take(variant, "Open", {key::F1, Letter('o')}),
        Take(variant, "Open, the list", {key::F1, Letter('o')}, {key::Tab}),
        Take(variant, "Save As", {key::F1, Letter('a')}),
        Take(variant, "Print all", {key::F1, Letter('p')}),
        Take(variant, "band window", {key::F1, Letter('n')}),
        Take(variant, "serial number", {key::F2, key::Enter}, {}, row(3)),
        Take(variant, "home channel", {key::F2, key::Enter}, {}, row(5)),
        Take(variant, "power saving", {key::F2, key::Enter}, {}, row(8)),
        Take(variant, "time-out", {key::F2, key::Enter}, {}, row(9)),
        Take(variant, "scan", {key::F2, key::Enter}, {}, row(11)),
        Take(variant, "an invalid frequency", sevens),
        Take(variant, "Down Load question", {key::F8}),
        Take(variant, "Down Load without a radio", {key::F8}, {Letter('y')}),
        Take(variant, "leave", {key::AltX}),
    };
  }

  // The screens one after another on the terminal, each frame sending what
  // changed: every character shown in a colour other than its background's.
  static void ExpectEveryCharacterReadable(const std::vector<Screen>& screens, const char* term) {
    bench::PtyTerminal t(term);
    VtScreen vt(platform::kCols, platform::kRows);
    for (const Screen& s : screens) {
      vt.feed(t.present(s.image));
      ASSERT_TRUE(vt.unknown.empty()) << vt.unknown.front();
      ExpectReadable(vt, s, term);
    }
  }
  static void ExpectReadable(const VtScreen& vt, const Screen& s, const char* term) {
    int unreadable = 0;
    for (int y = 0; y < platform::kRows; ++y) {
      for (int x = 0; x < platform::kCols; ++x) {
        const VtCell& c = vt.at(x, y);
        if (c.ch == U' ') continue;
        auto [fg, bg] = ShownColours(c);
        if (fg != bg) continue;
        if (++unreadable <= 3) {
          const int i = (y * platform::kCols + x) * 2;
          ADD_FAILURE() << s.name << " on " << term << ": cell " << x + 1 << "," << y + 1 << " (character "
                        << int(s.image.cells[i]) << ", attribute " << std::hex << int(s.image.cells[i + 1])
                        << std::dec << ") shown in " << fg << " on " << bg;
        }
      }
    }
  }
};

TEST_F(PresentedScreensTest, TheMonochromeVariantIsReadableOnEveryTerminal) {
  const std::vector<Screen> screens = Screens('3');
  for (const Screen& s : screens) EXPECT_TRUE(s.image.monochrome) << s.name;
  for (const char* term : {"xterm-256color", "tmux-256color", "linux", "rxvt-unicode", "vt100"})
    ExpectEveryCharacterReadable(screens, term);
}

TEST_F(PresentedScreensTest, EveryVariantIsReadableWithoutColours) {
  std::vector<Screen> screens;
  for (char variant : {char{1}, '1', '2', '3'})
    for (Screen& s : Screens(variant)) screens.push_back(std::move(s));
  for (const char* term : {"vt100", "xterm-mono"}) ExpectEveryCharacterReadable(screens, term);
}

// A colour screen after a monochrome one, and back: each painted anew, in
// its own looks.
TEST_F(PresentedScreensTest, TheVariantsOneAfterAnother) {
  std::vector<Screen> screens;
  for (char variant : {'3', '1', '3'}) screens.push_back(Take(variant, "the grid", {}));
  bench::PtyTerminal t("xterm-256color");
  VtScreen vt(platform::kCols, platform::kRows);
  for (const Screen& s : screens) {
    vt.feed(t.present(s.image));
    VtScreen fresh(platform::kCols, platform::kRows);
    bench::PtyTerminal other("xterm-256color");
    fresh.feed(other.present(s.image));
    for (int y = 0; y < platform::kRows; ++y)
      for (int x = 0; x < platform::kCols; ++x)
        ASSERT_TRUE(test::LooksSame(vt.at(x, y), fresh.at(x, y))) << "cell " << x << "," << y;
  }
  EXPECT_EQ(vt.at(3, 0), (VtCell{U'F', -1, -1, 0}));  // " F1 File": normal text, 77h
}

// Where colours alone marked a cell, a terminal without them shows the mark
// in reverse video against what surrounds it.
TEST_F(PresentedScreensTest, WithoutColoursTheMarksStayApart) {
  using Cell = std::pair<int, int>;
  auto attr = [](const Screen& s, Cell c) {
    return s.image.cells[((c.second - 1) * platform::kCols + c.first - 1) * 2 + 1];
  };
  // The first cell in rows from..to whose PC background is `mark`, and one
  // whose background is `plain`: in its column on another of those rows, or
  // for a single row on that row.
  auto find = [&](const Screen& s, int from, int to, int mark, int plain) -> std::pair<Cell, Cell> {
    for (int y = from; y <= to; ++y)
      for (int x = 1; x <= platform::kCols; ++x) {
        if ((attr(s, {x, y}) >> 4) != mark) continue;
        for (int y2 = from; y2 <= to; ++y2)
          if (y2 != y && (attr(s, {x, y2}) >> 4) == plain) return {{x, y}, {x, y2}};
        for (int x2 = 1; from == to && x2 <= platform::kCols; ++x2)
          if ((attr(s, {x2, y}) >> 4) == plain) return {{x, y}, {x2, y}};
      }
    return {{0, 0}, {0, 0}};
  };
  constexpr int kGreen = 2, kCyan = 3, kGray = 7;
  for (char variant : {char{1}, '1', '2'}) {
    const std::vector<Screen> screens = Screens(variant);
    auto screen = [&](const std::string& name) {
      for (const Screen& s : screens)
        if (s.name == name) return s;
      ADD_FAILURE() << name;
      return screens.front();
    };
    struct Mark {
      std::string screen;
      int from, to;     // rows
      int mark, plain;  // backgrounds
    };
    const Mark marks[] = {
        {"the grid", 6, 8, kGray, kGreen},  // the current cell
        {"a tone cell", 6, 8, kGray, kGreen},
        {"sYstem menu", 3, 12, kGreen, kGray},  // the bar
        {"sYstem menu, its third item", 3, 12, kGreen, kGray},
        {"File menu", 3, 10, kGreen, kGray},
        {"Program menu", 3, 6, kGreen, kGray},
        {"Channel options menu", 3, 11, kGreen, kGray},
        {"Option menu", 3, 8, kGreen, kGray},
        {"sUm", 4, 13, kGreen, kGray},
        {"File menu", 1, 1, kGreen, kGray},  // the open menu's title on the bar
        {"tone picker, DCS list", 10, 21, kGreen, kCyan},  // the choice
        {"tone picker, CTCSS list", 10, 21, kGreen, kCyan},
    };
    for (const Mark& m : marks) {
      const Screen s = screen(m.screen);
      auto [at, beside] = find(s, m.from, m.to, m.mark, m.plain);
      SCOPED_TRACE(testing::Message() << "variant " << int{variant} << ", " << m.screen << ": " << at.first
                                      << "," << at.second << " against " << beside.first << ","
                                      << beside.second);
      ASSERT_NE(at.first, 0) << "no mark found";
      for (const char* term : {"vt100", "xterm-mono"}) {
        bench::PtyTerminal t(term);
        VtScreen vt(platform::kCols, platform::kRows);
        vt.feed(t.present(s.image));
        EXPECT_NE(Reversed(vt, at.first, at.second), Reversed(vt, beside.first, beside.second)) << term;
      }
    }
  }
}

}  // namespace
}  // namespace kb
