// Random keys into the grid, the tone picker, the pull-down menus and the
// dialogs opened from them, through the main loop's one-key entry, with the
// editor's invariants checked at every key.
// The seed is fixed; KB_SEED=<n> runs another one. The seed of every run is
// printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "editor/grid.h"
#include "editor_fixture.h"
#include "model/freq_rules.h"
#include "editor/edit_screen.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/edit_loop.h"
#include "shell/menu_bar.h"
#include "support/headless.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::Attr;
using test::ScreenText;

constexpr unsigned kDefaultSeed = 19981001;

struct Done {};

// Every key code of the keyboard table that stays inside the editor: not
// leaving, saving or the radio transfers.
constexpr std::array kTableKeys{
    key::Esc,      key::Enter,     key::Space,   key::Tab,      key::ShiftTab, key::Backspace,
    key::F9,       key::F10,       key::Home,    key::Up,       key::PgUp,     key::Left,
    key::Right,    key::End,       key::Down,    key::PgDn,     key::Ins,      key::Del,
    key::CtrlLeft, key::CtrlRight, key::CtrlEnd, key::CtrlPgDn, key::CtrlHome, key::CtrlPgUp,
    key::CtrlUp,   key::CtrlDown,
};
constexpr std::array kMenuKeys{key::F1,   key::F2,   key::F3,   key::F4,   key::F5,  key::F6,
                               key::AltF, key::AltY, key::AltP, key::AltC, key::AltO, key::AltU};
constexpr std::array kMenuMoves{key::Up,   key::Down, key::Up,   key::Down, key::Left, key::Right,
                                key::Home, key::End,  key::PgUp, key::PgDn, key::Enter, key::Space};
constexpr std::array kScanKeys{key::Tab,      key::ShiftTab, key::CtrlLeft, key::CtrlRight,
                               key::Up,       key::Down,     key::Up,       key::Down,
                               key::Enter,    key::Space,    key::Home};

bool Excluded(int code) {
  switch (code) {
    case key::F7:
    case key::F8:
    case key::AltS:
    case key::AltX:
      return true;
    default:
      return false;
  }
}

// The rectangles the windows save (frame plus shadow), by owner.
struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};
constexpr std::array<Rect, 6> kMenuRects{{
    {1, 2, 26, 13}, {10, 2, 53, 14}, {21, 2, 56, 9}, {33, 2, 69, 14}, {53, 2, 79, 6}, {7, 2, 77, 16}}};
constexpr Rect kNumberDialog{55, 3, 80, 7};
constexpr Rect kScanDialog{19, 6, 77, 25};
constexpr Rect kMessage{10, 10, 72, 17};
constexpr Rect kTonePicker{20, 6, 77, 24};

Rect WindowAt(int i) {
  const win_record& w = windows.win[i];
  return {w.xx1, w.yy1, w.xx2, w.yy2};
}
bool TopIs(const Rect& r) { return windows.WCnT > 0 && WindowAt(windows.WCnT - 1) == r; }

// Where the keys go: decided from the program's state when a key is asked for.
enum class Context { Grid, TonePicker, Menu, NumberDialog, ScanDialog, Message };

Context Now() {
  if (TopIs(kMessage)) return Context::Message;
  if (TopIs(kScanDialog)) return Context::ScanDialog;
  if (TopIs(kNumberDialog)) return Context::NumberDialog;
  if (TopIs(kTonePicker)) return Context::TonePicker;
  return data.JFlag == 2 ? Context::Menu : Context::Grid;
}

// Keys that would run a command this test leaves to others: every item of
// the File menu (new set, files, printing, leaving) and the Program menu's
// radio transfers.
bool RunsAFileOrRadioCommand(int k) {
  if (data.JFlag != 2 || Now() != Context::Menu) return false;
  bool enter = k == key::Enter || k == key::PgUp || k == key::PgDn;
  char letter = static_cast<char>(std::toupper(k & 0xFF));
  if (menu.MMcnt == 0) {
    return enter || std::string_view("NOSAPX").find(letter) != std::string_view::npos;
  }
  if (menu.MMcnt == 2) {
    return (enter && (menu.PCur == 3 || menu.PCur == 4)) || letter == 'U' || letter == 'D';
  }
  return false;
}

// Draws keys for the part of the program that reads them: in the grid
// mostly table keys and digits and whole frequencies of the band now and
// then (so that channels get programmed and the picker opens), sometimes a
// menu key; in a menu its moves, hot letters and toggles; in a dialog its
// own keys.
class KeySource {
 public:
  explicit KeySource(unsigned seed) : rng_(seed) {}

  int Next() {
    if (pending_.empty()) Refill();
    int k = pending_.front();
    pending_.pop_front();
    if (Excluded(k) || RunsAFileOrRadioCommand(k)) k = key::Down;
    return k;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <typename Keys>
  int OneOf(const Keys& keys) {
    return keys[static_cast<size_t>(Pick(static_cast<int>(keys.size())))];
  }
  int Char(int c) { return platform::CharKey(static_cast<unsigned char>(c)); }
  int Letter() { return Char((Pick(2) ? 'a' : 'A') + Pick(26)); }
  int Digit() { return Char('0' + Pick(10)); }

  void Refill() {
    switch (Now()) {
      case Context::Grid: GridKeys(); break;
      case Context::TonePicker: GridKeys(); break;
      case Context::Menu: MenuKeys(); break;
      case Context::NumberDialog: DialogKeys(); break;
      case Context::ScanDialog: pending_.push_back(Pick(30) ? OneOf(kScanKeys) : key::Esc); break;
      case Context::Message: pending_.push_back(Pick(2) ? key::Space : OneOf(kTableKeys)); break;
    }
  }

  void GridKeys() {
    int r = Pick(100);
    if (r < 3) {
      pending_.push_back(OneOf(kMenuKeys));
    } else if (r < 45) {
      pending_.push_back(OneOf(kTableKeys));
    } else if (r < 60) {
      pending_.push_back(key::Enter);
    } else if (r < 80) {
      pending_.push_back(Digit());
    } else if (r < 88) {
      pending_.push_back(Char(' ' + Pick(95)));
    } else if (r < 90) {
      pending_.push_back(Pick(0x10000));
    } else {
      TypeFrequency();
    }
  }

  void MenuKeys() {
    int r = Pick(100);
    if (r < 55) {
      pending_.push_back(OneOf(kMenuMoves));
    } else if (r < 70) {
      pending_.push_back(Letter());
    } else if (r < 78) {
      pending_.push_back(OneOf(kMenuKeys));
    } else if (r < 81) {
      pending_.push_back(key::Esc);
    } else if (r < 90) {
      pending_.push_back(OneOf(kTableKeys));
    } else {
      pending_.push_back(Pick(2) ? Digit() : Pick(0x10000));
    }
  }

  void DialogKeys() {
    int r = Pick(100);
    if (r < 40) {
      pending_.push_back(Digit());
    } else if (r < 55) {
      pending_.push_back(Char(' ' + Pick(95)));
    } else if (r < 75) {
      pending_.push_back(key::Enter);
    } else if (r < 80) {
      pending_.push_back(key::Esc);
    } else {
      pending_.push_back(OneOf(kTableKeys));
    }
  }

  void TypeFrequency() {
    // Units of 100 Hz; steps of 12.5 or 5 kHz from the band's lower edge.
    int lo = data.MODEL == 2 ? 4500000 : 1480000;
    int hi = data.MODEL == 2 ? 4700000 : 1750000;
    int step = Pick(2) ? 125 : 50;
    int value = lo + step * Pick((hi - lo) / step + 1);
    std::string digits = std::to_string(value);
    for (char c : digits) pending_.push_back(Char(c));
    if (Pick(4)) pending_.push_back(key::Enter);
  }

  std::mt19937 rng_;
  std::deque<int> pending_;
};

// The console of the run: keys from the source, the state checked each time
// a key is asked for (also while the picker, a dialog or a message waits).
class RandomConsole : public platform::Console {
 public:
  RandomConsole(KeySource& source, long limit, std::function<void()> check)
      : source_(source), limit_(limit), check_(std::move(check)) {}
  void present(const platform::ScreenImage&) override {}
  int wait_key(int) override {
    check_();
    if (given_ == limit_) throw Done{};
    int k = source_.Next();
    last_[given_ % last_.size()] = k;
    ++given_;
    return k;
  }
  void restore() override {}

  long given() const { return given_; }
  std::string LastKeys() const {
    std::ostringstream out;
    for (long i = std::max(0L, given_ - static_cast<long>(last_.size())); i < given_; ++i) {
      out << std::hex << "0x" << last_[i % last_.size()] << ' ';
    }
    return out.str();
  }

 private:
  KeySource& source_;
  long limit_;
  std::function<void()> check_;
  long given_ = 0;
  std::array<int, 24> last_{};
};

class SilentSpeaker : public platform::Speaker {
 public:
  void tone(int, int) override {}
};

bool TwoDigitChannel(const std::string& s) {
  return s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1])) && s != "00";
}

bool ItemRow(int n, int row) { return HotPosition(n, row) != 99; }

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class RandomKeysTest : public test::GridTest {
 protected:
  static unsigned Seed() {
    if (const char* s = std::getenv("KB_SEED"))
      return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return kDefaultSeed;
  }

  // The window stack holds exactly the windows of what is open: in the
  // grid nothing or the picker; with a menu its pull-down, and over it a
  // dialog of the sYstem menu or a message, and a message over the dialog.
  static std::string StackFault() {
    const int n = windows.WCnT;
    if (data.JFlag == 1) {
      if (n == 0) return "";
      if (n == 1 && TopIs(kTonePicker)) return "";
      return "windows left open over the grid";
    }
    if (data.JFlag != 2) return "JFlag neither 1 nor 2";
    if (n < 1 || WindowAt(0) != kMenuRects[static_cast<size_t>(menu.MMcnt)]) {
      return "the open menu's window is not the first";
    }
    if (n == 1) return "";
    bool dialog = WindowAt(1) == kNumberDialog || WindowAt(1) == kScanDialog;
    if (dialog && menu.MMcnt != 1) return "a sYstem dialog over another menu";
    if (n == 2 && (dialog || WindowAt(1) == kMessage)) return "";
    if (n == 3 && dialog && WindowAt(2) == kMessage) return "";
    return "windows that no menu or dialog owns";
  }

  // State that must hold whenever a key is read.
  static std::string StateFault() {
    if (std::string f = StackFault(); !f.empty()) return f;
    if (data.WorkCh < 0 || data.WorkCh >= data.MaxChNo) return "WorkCh out of range";
    if (data.JobY < 6 || data.JobY > 22 || data.JobY % 2 != 0) return "JobY off the rows";
    int top = data.WorkCh - (data.JobY - 6) / 2;
    if (top < 0 || top + 8 > data.MaxChNo - 1) return "page outside the channels";
    if (data.InFlag < 1 || data.InFlag > 4) return "InFlag out of range";
    if (data.InFLen < 0 || data.InFLen > 7) return "InFLen out of range";
    bool freq = data.InFlag == 1 || data.InFlag == 3;
    int start = data.InFlag == 3 ? 50 : 20;
    if (freq && (data.JobX < start || data.JobX > start + 7 || data.JobX == start + 3)) {
      return "cursor outside the field";
    }
    if (!freq && data.JobX != (data.InFlag == 2 ? 35 : 65)) return "JobX off the tone cell";
    if (freq && (data.InFlag == 3 ? data.TxFBuf : data.RxFBuf).size() != 8) {
      return "edit buffer not 8 characters";
    }
    const data_buffer& ch = data.ChBuf[data.WorkCh];
    if (ChkFreq(ch.RxFStr) == 0 || ChkFreq(ch.TxFStr) == 0) return "invalid frequency stored";
    // The menus' state.
    if (menu.MMcnt < 0 || menu.MMcnt > 5) return "MMcnt out of range";
    for (int n = 0; n < 5; ++n) {
      if (!ItemRow(n, CurrentRow(n))) return "a menu's row on no item";
    }
    if (data.UCur < 4 || data.UCur > 13) return "UCur out of range";
    int first_shown = data.SChEnd - (data.UCur - 4);
    if (data.SChEnd >= data.MaxChNo || first_shown < 0 || first_shown + 9 > data.MaxChNo - 1) {
      return "SChEnd and UCur out of step";
    }
    // The radio-wide values.
    if (!TwoDigitChannel(data.HomeChStr) || !TwoDigitChannel(data.PriChStr)) {
      return "home or priority channel not 01 to 99";
    }
    if (data.PSavTim > 4 || data.PSavEd != (data.PSavTim == 0 ? 1 : 0)) return "power saving";
    if (data.TOTTime > 15) return "TOTTime out of range";
    if (data.ScanEd > 1 || data.ScanWTime > 4 || data.ScanDTime > 4 || data.PScanEd > 1 ||
        data.PriSTime > 4 || (data.PScanEd == 0 && data.PriSTime != 0)) {
      return "scan values out of range";
    }
    if (data.BeepEd > 1 || (data.ComPort != 1 && data.ComPort != 2)) return "beep or port";
    if (data.SerNo.size() > 6) return "serial number longer than six";
    // The plain styles' palette swap lasts only while the scan dialog or the
    // tone picker is open.
    bool swapped = false;
    for (int i = 0; i < windows.WCnT; ++i) {
      swapped |= WindowAt(i) == kScanDialog || WindowAt(i) == kTonePicker;
    }
    if (!swapped && (ui.black != normal_.black || ui.white != normal_.white ||
                     ui.dgray != normal_.dgray)) {
      return "palette not the normal one";
    }
    return "";
  }

  // Between keys of the main loop with the grid active, screen included.
  std::string GridFault() const {
    if (windows.WCnT != 0) return "window stack not empty";
    for (int rec = 0; rec < data.MaxChNo; ++rec) {
      const data_buffer& ch = data.ChBuf[rec];
      if (ChkFreq(ch.RxFStr) == 0 || ChkFreq(ch.TxFStr) == 0)
        return "invalid frequency in a record";
      if (ch.RxTStr.size() != 11 || ch.TxTStr.size() != 11) return "tone text not 11 characters";
    }
    int top = data.WorkCh - (data.JobY - 6) / 2;
    for (int r = 0; r < 9; ++r) {
      int y = 6 + 2 * r;
      if (ScreenText(4, 12, y) != LabelText(top + r + 1)) return "page labels wrong";
      bool current = y == data.JobY;
      if (CellAttr(6, y) != Attr(current ? ui.yellow : ui.dgray, ui.green))
        return "channel mark wrong";
      for (unsigned col = 1; col <= 4; ++col) {
        int x = col == 1 ? 20 : col == 2 ? 35 : col == 3 ? 50 : 65;
        bool cell = current && col == data.InFlag;
        if (CellAttr(x, y) != (cell ? Attr(ui.white, ui.gray) : Attr(ui.dgray, ui.green)))
          return "cell mark wrong";
      }
    }
    for (unsigned col = 1; col <= 4; ++col) {
      int x = 22 + 15 * static_cast<int>(col - 1);
      bool current = col == data.InFlag;
      if (CellAttr(x, 4) != Attr(current ? ui.yellow : ui.dgray, ui.green))
        return "heading mark wrong";
    }
    bool freq = data.InFlag == 1 || data.InFlag == 3;
    if (Shape() != (freq ? ui.HCURSOR : ui.OFF)) return "cursor shape wrong";
    if (freq && (CursorX() != data.JobX || CursorY() != data.JobY)) return "cursor not on the cell";
    int start = data.InFlag == 3 ? 50 : 20;
    if (freq &&
        ScreenText(start, start + 7, data.JobY) != (data.InFlag == 3 ? data.TxFBuf : data.RxFBuf)) {
      return "edit buffer not shown";
    }
    if (ScreenText(1, 25, 25) != "   Prompt  \xB3 F7 Up Load  ") return "not the grid's status line";
    if (!TitlesAsDrawn(-1)) return "a title left open";
    return "";
  }

  // Only title `open` has its open look; the others are as drawn at the
  // start (the plain style's restored titles paint their small "s" red).
  bool TitlesAsDrawn(int open) const {
    for (int n = 0; n < 6; ++n) {
      for (int x = MMx[n]; x < MMx[n] + MMl[n]; ++x) {
        uchar want = n == open ? Attr(ui.black, ui.green) : bar_[(x - 1) * 2 + 1];
        if ((x == 16 || x == 70) && n != open && PlainStyle()) continue;
        if (CellAttr(x, 1) != want) return false;
      }
    }
    return true;
  }

  // Between keys of the main loop with a menu open: its title, its bar, its
  // cursor and the values it shows.
  std::string MenuFault() const {
    if (windows.WCnT != 1) return "a menu open with other windows";
    const int n = menu.MMcnt;
    if (!TitlesAsDrawn(n)) return "titles wrong with a menu open";
    uchar bar = Attr(PlainStyle() ? ui.red : ui.black, ui.green);
    int bar_x = n == 5 ? 73 : BarEnd(n);
    int row = CurrentRow(n);
    for (int y = 3; y <= 13; ++y) {
      bool on_bar = y == row;
      bool in_menu = n == 5 ? y >= 4 : ItemRow(n, y);
      if (in_menu && (CellAttr(bar_x, y) == bar) != on_bar) return "the bar is not on its row";
    }
    if (PlainStyle()) {
      if (Shape() != platform::kNormalCursorShape) return "plain style: cursor not the normal one";
      if (CursorY() != row || CursorX() != (n == 5 ? 10 : MMx[n] + 1)) {
        return "plain style: cursor not on the bar";
      }
    } else if (Shape() != ui.OFF) {
      return "colour style: cursor shown in a menu";
    }
    const data_buffer& c = data.ChBuf[data.WorkCh];
    std::map<std::pair<int, int>, std::string> shown;
    switch (n) {
      case 1: {
        std::string serial = data.SerNo;
        serial.resize(6, ' ');
        const char* power[] = {"OFF     ", "300mSEC ", "600mSEC ", "900mSEC ", "1200mSEC"};
        shown = {{{39, 3}, serial},
                 {{42, 5}, data.HomeChStr},
                 {{42, 6}, data.PriChStr},
                 {{39, 8}, power[std::min<int>(data.PSavTim, 4)]},
                 {{39, 10}, data.BeepEd ? "Disable" : "Enable "}};
        if (Trimmed(ScreenText(39, 46, 9)) !=
            (data.TOTTime == 0 ? "OFF" : std::to_string(15 * data.TOTTime) + (data.TOTTime < 7 ? "  SEC" : " SEC"))) {
          return "time-out not as stored";
        }
        break;
      }
      case 2:
        shown = {{{47, 6}, data.ComPort == 2 ? "COM 2" : "COM 1"}};
        break;
      case 3: {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", data.WorkCh + 1);
        shown = {{{61, 3}, c.BCL ? "ON" : "OFF"},
                 {{61, 4}, c.BCLO ? "ON" : "OFF"},
                 {{61, 5}, c.ScanFDs ? "ON" : "OFF"},
                 {{61, 6}, c.PenaltyTimer ? "ON" : "OFF"},
                 {{61, 8}, c.TxInhibit ? "OFF" : "ON"},
                 {{59, 9}, c.RefFreq ? "12.5KHz" : "25.0KHz"},
                 {{60, 11}, number}};
        break;
      }
      case 5: {
        char number[16];
        std::snprintf(number, sizeof number, "%4d", data.SChEnd + 1);
        shown = {{{9, data.UCur}, number}};
        break;
      }
      default:
        break;
    }
    for (const auto& [at, text] : shown) {
      std::string have = ScreenText(at.first, at.first + static_cast<int>(text.size()) - 1, at.second);
      if (Trimmed(have) != Trimmed(text)) {
        return "menu " + std::to_string(n) + " shows \"" + have + "\" for \"" + text + "\"";
      }
    }
    return "";
  }

  // Each run draws from the seed plus its own offset.
  void RunKeys(char variant, char model, long count, unsigned offset) {
    unsigned seed = Seed() + offset;
    std::cout << "random keys: variant " << static_cast<int>(variant) << ", model "
              << static_cast<int>(model) << ", seed " << seed << " (KB_SEED=" << Seed()
              << " repeats it)\n";
    Restart(variant, model);
    ShowMainMenu();
    bar_ = platform::Video().cells;
    normal_ = ui;
    KeySource source(seed);
    RandomConsole* console = nullptr;
    std::string inside_fault;
    std::map<Context, long> keys_in;
    auto check_inside = [&] {
      ++keys_in[Now()];
      if (!inside_fault.empty()) return;
      std::string f = StateFault();
      if (!f.empty()) inside_fault = f;
    };
    platform::Services s;
    auto owned = std::make_unique<RandomConsole>(source, count, check_inside);
    console = owned.get();
    s.console = std::move(owned);
    s.clock = std::make_unique<platform::VirtualClock>();
    s.speaker = std::make_unique<SilentSpeaker>();
    s.exit = [](int status) { throw platform::ProgramExit{status}; };
    platform::Install(std::move(s));
    try {
      for (;;) {
        EditKey(platform::ReadKey());
        std::string f = inside_fault;
        if (f.empty()) f = data.JFlag == 2 ? MenuFault() : GridFault();
        ASSERT_TRUE(f.empty()) << f << " after key " << console->given() << " (seed " << seed
                               << "); last keys: " << console->LastKeys();
      }
    } catch (const Done&) {
    }
    EXPECT_EQ(console->given(), count);
    EXPECT_TRUE(inside_fault.empty()) << inside_fault << " (seed " << seed << ")";
    // The run reached what it is meant to shake: programmed channels, the
    // picker, the menus and every kind of dialog.
    int programmed = 0, toned = 0;
    for (int rec = 0; rec < data.MaxChNo; ++rec) {
      programmed += ChkFreq(data.ChBuf[rec].RxFStr) == 2;
      toned += data.ChBuf[rec].RxTKind != 0 || data.ChBuf[rec].TxTKind != 0;
    }
    std::cout << "  " << programmed << " channels programmed, " << toned << " with tones; keys read"
              << " in the grid " << keys_in[Context::Grid] << ", the picker "
              << keys_in[Context::TonePicker] << ", menus " << keys_in[Context::Menu]
              << ", number dialogs " << keys_in[Context::NumberDialog] << ", the scan dialog "
              << keys_in[Context::ScanDialog] << ", messages " << keys_in[Context::Message]
              << "\n";
    EXPECT_GT(programmed, 0);
    for (Context c : {Context::TonePicker, Context::Menu, Context::NumberDialog,
                      Context::ScanDialog}) {
      EXPECT_GT(keys_in[c], count / 200) << static_cast<int>(c);
    }
    EXPECT_GT(keys_in[Context::Message], count / 5000);  // one key each
  }

  decltype(platform::Video().cells) bar_{};
  static inline UiState normal_{};
};

TEST_F(RandomKeysTest, DefaultVariantVhf) { RunKeys(1, 1, 100000, 0); }
TEST_F(RandomKeysTest, Variant1Uhf) { RunKeys('1', 2, 30000, 1); }
TEST_F(RandomKeysTest, Variant2Vhf) { RunKeys('2', 1, 30000, 2); }
TEST_F(RandomKeysTest, Variant3Uhf) { RunKeys('3', 2, 30000, 3); }

}  // namespace
}  // namespace kb
