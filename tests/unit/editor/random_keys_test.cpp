// Random keys into the grid and the tone picker through the main loop's
// one-key entry, with the editor's invariants checked at every key.
// KB_SEED=<n> repeats a run; the seed of every run is printed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "editor/grid.h"
#include "editor_fixture.h"
#include "model/freq_rules.h"
#include "model/new_file.h"
#include "model/program_data.h"
#include "support/headless.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/edit_loop.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::A;
using test::ScreenText;

struct Done {};

// Every key code of the keyboard table that stays inside the grid and the
// picker: not the menu keys, not leaving, saving or the radio transfers.
constexpr std::array kTableKeys{
    key::Esc,      key::Enter,     key::Space,   key::Tab,      key::ShiftTab, key::Backspace,
    key::F9,       key::F10,       key::Home,    key::Up,       key::PgUp,     key::Left,
    key::Right,    key::End,       key::Down,    key::PgDn,     key::Ins,      key::Del,
    key::CtrlLeft, key::CtrlRight, key::CtrlEnd, key::CtrlPgDn, key::CtrlHome, key::CtrlPgUp,
    key::CtrlUp,   key::CtrlDown,
};

bool Excluded(int code) {
  switch (code) {
    case key::F1:
    case key::F2:
    case key::F3:
    case key::F4:
    case key::F5:
    case key::F6:
    case key::F7:
    case key::F8:
    case key::AltF:
    case key::AltY:
    case key::AltP:
    case key::AltC:
    case key::AltO:
    case key::AltU:
    case key::AltS:
    case key::AltX:
      return true;
    default:
      return false;
  }
}

// Draws keys: mostly table keys and digits, some other characters, stray
// codes, and whole frequencies of the band on the channel raster now and
// then so that channels get programmed and the picker opens.
class KeySource {
 public:
  explicit KeySource(unsigned seed) : rng_(seed) {}

  int Next() {
    if (pending_.empty()) Refill();
    int k = pending_.front();
    pending_.pop_front();
    return k;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Refill() {
    int r = Pick(100);
    if (r < 45) {
      pending_.push_back(kTableKeys[Pick(kTableKeys.size())]);
    } else if (r < 60) {
      pending_.push_back(key::Enter);
    } else if (r < 80) {
      pending_.push_back(platform::CharKey(static_cast<unsigned char>('0' + Pick(10))));
    } else if (r < 88) {
      pending_.push_back(platform::CharKey(static_cast<unsigned char>(' ' + Pick(95))));
    } else if (r < 90) {
      int code = Pick(0x10000);
      pending_.push_back(Excluded(code) ? key::Down : code);
    } else {
      TypeFrequency();
    }
  }

  void TypeFrequency() {
    // Units of 100 Hz; steps of 12.5 or 5 kHz from the band's lower edge.
    int lo = data.MODEL == 2 ? 4500000 : 1480000;
    int hi = data.MODEL == 2 ? 4700000 : 1750000;
    int step = Pick(2) ? 125 : 50;
    int value = lo + step * Pick((hi - lo) / step + 1);
    std::string digits = std::to_string(value);
    for (char c : digits) pending_.push_back(platform::CharKey(static_cast<unsigned char>(c)));
    if (Pick(4)) pending_.push_back(key::Enter);
  }

  std::mt19937 rng_;
  std::deque<int> pending_;
};

// The console of the run: keys from the source, the state checked each time
// a key is asked for (also while the picker or a message waits).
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

class RandomKeysTest : public test::GridTest {
 protected:
  static unsigned Seed() {
    if (const char* s = std::getenv("KB_SEED"))
      return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  }

  // State that must hold whenever a key is read.
  static std::string StateFault() {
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
    return "";
  }

  // What must hold between keys of the main loop, screen included.
  std::string LoopFault(int base) const {
    if (windows.WCnT != base) return "window stack not at its base";
    std::string f = StateFault();
    if (!f.empty()) return f;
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
      if (CellAttr(6, y) != A(current ? ui.yellow : ui.dgray, ui.green))
        return "channel mark wrong";
    }
    for (unsigned col = 1; col <= 4; ++col) {
      int x = 22 + 15 * static_cast<int>(col - 1);
      bool current = col == data.InFlag;
      if (CellAttr(x, 4) != A(current ? ui.yellow : ui.dgray, ui.green))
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
    return "";
  }

  void RunKeys(char variant, char model, long count) {
    unsigned seed = Seed();
    std::cout << "random keys: variant " << static_cast<int>(variant) << ", model "
              << static_cast<int>(model) << ", seed " << seed << " (KB_SEED=" << seed
              << " repeats it)\n";
    Restart(variant, model);
    const int base = windows.WCnT;
    KeySource source(seed);
    RandomConsole* console = nullptr;
    std::string inside_fault;
    long picker_keys = 0;
    auto check_inside = [&] {
      if (windows.WCnT == base + 1) ++picker_keys;
      if (!inside_fault.empty()) return;
      if (windows.WCnT > base + 1) inside_fault = "windows left open";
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
        std::string f = inside_fault.empty() ? LoopFault(base) : inside_fault;
        ASSERT_TRUE(f.empty()) << f << " after key " << console->given() << " (seed " << seed
                               << "); last keys: " << console->LastKeys();
      }
    } catch (const Done&) {
    }
    EXPECT_EQ(console->given(), count);
    EXPECT_TRUE(inside_fault.empty()) << inside_fault << " (seed " << seed << ")";
    // The run reached what it is meant to shake: programmed channels and
    // the picker.
    int programmed = 0, toned = 0;
    for (int rec = 0; rec < data.MaxChNo; ++rec) {
      programmed += ChkFreq(data.ChBuf[rec].RxFStr) == 2;
      toned += data.ChBuf[rec].RxTKind != 0 || data.ChBuf[rec].TxTKind != 0;
    }
    std::cout << "  " << programmed << " channels programmed, " << toned << " with tones, "
              << picker_keys << " keys read by the picker\n";
    EXPECT_GT(programmed, 0);
    EXPECT_GT(picker_keys, count / 100);
  }
};

TEST_F(RandomKeysTest, DefaultVariantVhf) { RunKeys(1, 1, 100000); }
TEST_F(RandomKeysTest, Variant1Uhf) { RunKeys('1', 2, 30000); }
TEST_F(RandomKeysTest, Variant2Vhf) { RunKeys('2', 1, 30000); }
TEST_F(RandomKeysTest, Variant3Uhf) { RunKeys('3', 2, 30000); }

}  // namespace
}  // namespace kb
