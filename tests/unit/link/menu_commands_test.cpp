// The radio commands run from the Program menu, and the values set through
// the menus and dialogs on their way into the file (Alt+S) and the radio
// (F8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/grid.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "support/link_fixture.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/edit_loop.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "support/drive_tree.h"

namespace kb {
namespace {

using platform::CharKey;

class MenuCommandsTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StartEditor();
  }
  // The grid on channel 2's transmit frequency.
  void ToChannelTwosTransmitFrequency() {
    for (int k : {key::Down, key::Tab, key::Tab}) EditKey(k);
  }
  struct Ending {
    platform::ScreenImage screen;
    unsigned jflag;
    int windows;
  };
  Ending End() const { return {platform::Video(), data.JFlag, windows.WCnT}; }
  static void ExpectSame(const Ending& a, const Ending& b) {
    EXPECT_EQ(a.screen.cells, b.screen.cells);
    EXPECT_EQ(a.screen.cur_x, b.screen.cur_x);
    EXPECT_EQ(a.screen.cur_y, b.screen.cur_y);
    EXPECT_EQ(a.screen.cur_shape, b.screen.cur_shape);
    EXPECT_EQ(a.jflag, b.jflag);
    EXPECT_EQ(a.windows, b.windows);
  }
  // Runs one of the radio commands from the grid's key or from the menu,
  // with the same answers.
  Ending Transfer(bool from_menu, int grid_key, int menu_row, bool radio,
                  const std::vector<int>& later_keys) {
    hl = test::ResetAll();
    line = &sim::InstallSimulatedSerial(*hl.clock);
    StartEditor();
    if (radio) {
      auto& r = Connect();
      r.memory = memory_;
    }
    ToChannelTwosTransmitFrequency();
    Type("y");
    for (int k : later_keys) KeyLater(k);
    if (from_menu) {
      menu.PCur = menu_row;
      EditKey(key::F3);
      EditKey(key::Enter);
    } else {
      EditKey(grid_key);
    }
    EXPECT_TRUE(hl.console->keys.empty());
    return End();
  }

  std::array<std::uint8_t, sim::kRadioMemory> memory_{};
};

// Down Load and Up Load run from the Program menu end as from F8 and F7: on
// the grid's status line with the cursor on the current cell.
TEST_F(MenuCommandsTest, RadioCommandsFromTheProgramMenuEndAsFromTheirKeys) {
  ProgramSomeChannels();
  ConParaEep();
  memory_ = MemoryOfImage(data.eepdata);
  struct Case {
    const char* what;
    int grid_key, menu_row;
    bool radio;
    std::vector<int> later;
  };
  const Case cases[] = {
      {"Down Load", key::F8, 4, true, {key::Space, CharKey('n')}},
      {"Down Load, no radio", key::F8, 4, false, {key::Space, CharKey('n')}},
      {"Up Load", key::F7, 3, true, {key::Space}},
      {"Up Load, no radio", key::F7, 3, false, {key::Space, key::Space}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ending by_key = Transfer(false, c.grid_key, c.menu_row, c.radio, c.later);
    Ending by_menu = Transfer(true, c.grid_key, c.menu_row, c.radio, c.later);
    ExpectSame(by_menu, by_key);
    EXPECT_EQ(by_menu.jflag, 1u);
    EXPECT_EQ(by_menu.windows, 0);
    EXPECT_EQ(test::ScreenText(14, 23, 25), "F7 Up Load");
    EXPECT_EQ(platform::Video().cur_x, data.JobX);
    EXPECT_EQ(platform::Video().cur_y, data.JobY);
    EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
    for (int x = MMx[2]; x < MMx[2] + MMl[2]; ++x) {
      ASSERT_NE(CellAttr(x, 1), ui.black + ui.green * 16) << "the Program title is restored";
    }
  }
}

// Values set with the keys of the menus and dialogs, then Alt+S and F8.
TEST_F(MenuCommandsTest, ValuesSetInTheMenusReachTheFileAndTheRadio) {
  test::TempTree tree;
  MapDrive('C', tree.Dir("c").string());
  data.CurFName = "C:\\MENUS.RPD";
  data_buffer& ch = data.ChBuf[0];
  ch.RxFStr = "150.0125";
  ch.TxFStr = "151.0125";
  ch.RxInhibit = 1;
  ch.TxInhibit = 1;
  ShowChNo(6, 0, 8);
  auto menu_item = [&](int menu_key, int letter, std::vector<int> dialog_keys) {
    for (int k : dialog_keys) hl.console->push(k);
    EditKey(menu_key);
    EditKey(CharKey(static_cast<unsigned char>(letter)));
    EXPECT_TRUE(hl.console->keys.empty()) << char(letter);
  };
  auto typed = [](const std::string& text, std::vector<int> then) {
    std::vector<int> keys;
    for (char c : text) keys.push_back(CharKey(static_cast<unsigned char>(c)));
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  };
  // Channel 1: BCL on, penalty timer on, out of the scan, 12.5 kHz.
  for (int letter : {'b', 'p', 'c', 's'}) {
    EditKey(key::F4);
    EditKey(CharKey(static_cast<unsigned char>(letter)));
    EditKey(key::Space);
  }
  menu_item(key::F2, 'n', typed("246810", {key::Enter}));
  menu_item(key::F2, 'h', typed("07", {key::Enter}));
  menu_item(key::F2, 'r', typed("05", {key::Enter}));
  menu_item(key::F2, 'p', {key::Up, key::Up, key::Enter});
  std::vector<int> twelve_up(12, key::Up);
  twelve_up.push_back(key::Enter);
  menu_item(key::F2, 't', twelve_up);
  // Scan on, attack 2 s, resume 2 s, priority scan on, sample period 1.0 s.
  menu_item(key::F2, 's', {key::Down, key::Tab, key::Down, key::Down, key::Tab, key::Up, key::Tab,
                           key::Down, key::Tab, key::Down, key::Enter});
  EditKey(key::F2);
  EditKey(CharKey('b'));
  EditKey(key::Space);  // beep tone off
  EditKey(key::Esc);
  EXPECT_EQ(data.JFlag, 1u);

  // The header and channel 1 as the image carries them.
  const std::vector<std::string> header = {"10", "24", "68", "10", "01", "05", "07", "22",
                                           "1<", "02", "E2", "00"};
  const std::string channel_flags = "E6";  // received, sending, penalty, BCL, 12.5 kHz
  EditKey(key::AltS);
  std::string file = test::TempTree::Read(tree / "c/MENUS.RPD");
  ASSERT_EQ(file.size(), 2557u);
  std::string entries = file.substr(std::string(kFileHeader).size() + 2);
  for (size_t i = 0; i < header.size(); ++i) {
    EXPECT_EQ(entries.substr(3 * i, 2), header[i]) << "entry " << i;
  }
  EXPECT_EQ(entries.substr(3 * 16 + 2, 2), channel_flags);  // after the line end

  auto& radio = Connect();
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('n'));
  EditKey(key::F8);
  const std::vector<std::uint8_t> want = {0x10, 0x24, 0x68, 0x10, 1, 5, 7, 0x22, 0x1C, 0x02, 0xE2};
  for (size_t a = 0; a < want.size(); ++a) EXPECT_EQ(radio.memory[a], want[a]) << "address " << a;
  EXPECT_EQ(radio.memory[0x10], 0xE6);
}

}  // namespace
}  // namespace kb
