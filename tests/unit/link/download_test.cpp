/*
 * Runs the DownLoad command against a simulated radio on a simulated clock, then checks the bytes
 * sent, the radio's memory and the screen. Keys are queued before the command starts, because
 * RunCommand returns only when the command is over. A test either supplies the keys that finish
 * it, or lets them run out: KeysExhausted is then thrown with the window still up, so its text and
 * colours can be read. Tests that start the command more than once reset the console, clock, line
 * and editor in between.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "shell/menu_commands.h"
#include "link/port.h"
#include "link/transfer.h"
#include "support/link_fixture.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "support/headless.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using platform::CharKey;
using sim::RadioSetup;

// Holds what a finished write must leave in the radio, and the set and screen as they were before
// the command, for the tests to compare with afterwards.
class DownLoadTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StartProgrammed();
    // Taken before the image is blanked below; afterwards there would be nothing left to derive
    // the expected bytes from.
    expected_memory_ = MemoryOfImage(data.eepdata);
    // The last block starts at 808 and ends at 811, so from 812 on the radio must still hold the
    // filler that ConnectBlankRadio gave it.
    for (std::size_t k = 812; k < expected_memory_.size(); ++k) expected_memory_[k] = 0xEE;
    data.eepdata = BlankImage();  // the image is rebuilt from the set
    before_ = test::SnapshotSet();
    cells_before_ = platform::Video().cells;
  }
  // The filler differs from zero and matches the tail of expected_memory_, so a whole-memory
  // comparison also shows writes past the last block.
  sim::RadioModel& ConnectBlankRadio(RadioSetup setup = {}) {
    auto& radio = Connect(setup);
    radio.memory.fill(0xEE);
    return radio;
  }
  // The write requests sent, by their addresses.
  std::vector<unsigned> WriteAddresses(std::size_t from = 0) const {
    // The walk has to start on a request boundary, and each write request must be complete, as the
    // two bytes after 0x57 are read unchecked.
    std::vector<unsigned> out;
    for (std::size_t i = from; i < line->sent.size();) {
      std::uint8_t b = line->sent[i].value;
      if (b == 0x57) out.push_back(unsigned(line->sent[i + 1].value) << 8 | line->sent[i + 2].value);
      // A write request is stepped over whole (0x57, two address bytes, four more), so a 0x57
      // among its data is not taken for another request.
      i += b == 0x57 ? 7 : 1;
    }
    return out;
  }
  // Runs one radio up to the key that ends it and returns its state line.
  std::string StateLineAtTheEnd() {
    Type("y");
    // The only key answers the opening question; the command then finds none at its closing
    // prompt, and the throw keeps the window from being closed.
    EXPECT_THROW(RunCommand(DownLoad), platform::KeysExhausted);
    return test::ScreenText(22, 58, 10);
  }

  std::array<std::uint8_t, sim::kRadioMemory> expected_memory_{};
  test::SetSnapshot before_;
  decltype(platform::Video().cells) cells_before_{};
};

TEST_F(DownLoadTest, ACompleteWriteProgramsTheRadio) {
  auto& radio = ConnectBlankRadio();
  std::string file = data.CurFName;
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('n'));
  RunCommand(DownLoad);
  EXPECT_EQ(radio.memory, expected_memory_);
  std::vector<unsigned> blocks;
  // 808 / 4 + 1 = 203 blocks, each sent once and in rising order.
  for (unsigned a = 0; a <= 808; a += 4) blocks.push_back(a);
  EXPECT_EQ(WriteAddresses(), blocks);
  EXPECT_EQ(test::SnapshotSet(), before_);
  EXPECT_EQ(data.CurFName, file);
  EXPECT_EQ(platform::Video().cells, cells_before_);
  EXPECT_EQ(windows.WCnT, 0);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_FALSE(line->is_open);
}

TEST_F(DownLoadTest, TheWindowAtTheEndOfACompleteWrite) {
  ConnectBlankRadio();
  EXPECT_EQ(StateLineAtTheEnd(), " Working         : Complete          ");
  EXPECT_EQ(test::ScreenText(37, 47, 6), " Down Load ");
  // The address moves on with the bar, a cell for every six blocks: 33 cells * 6 * 4 = 792 bytes,
  // so the last one shown is 791 = 317H, although the writes go on to 328H.
  EXPECT_EQ(test::ScreenText(22, 44, 9), " Sending Address : 317H");
  EXPECT_EQ(test::ScreenText(21, 59, 14), "   End   :          Press any key      ");
  EXPECT_EQ(CellAttr(21, 14), ui.cyan + ui.lblue * 16);
  EXPECT_EQ(CellAttr(28, 14), ui.cyan + ui.lblue * 16);
  EXPECT_EQ(CellAttr(29, 14), ui.cyan + ui.blue * 16);
  for (int x = 26; x <= 58; ++x) EXPECT_EQ(CellAttr(x, 12), ui.red + ui.gray * 16) << x;
}

TEST_F(DownLoadTest, OneRadioAfterAnother) {
  auto& radio = ConnectBlankRadio();
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('y'));
  KeyLater(key::Space);
  KeyLater(CharKey('n'));
  RunCommand(DownLoad);
  EXPECT_EQ(radio.writes, 2 * 203);
  EXPECT_EQ(line->opens, 2);
  // The second radio gets the same bytes, from an image rebuilt from the set.
  std::size_t half = line->sent.size() / 2;
  // An odd total would mean the two runs differ in length, and the halves could not be compared
  // byte by byte.
  ASSERT_EQ(line->sent.size(), 2 * half);
  for (std::size_t i = 0; i < half; ++i) {
    ASSERT_EQ(line->sent[i].value, line->sent[half + i].value) << i;
  }
  EXPECT_EQ(radio.memory, expected_memory_);
  EXPECT_EQ(platform::Video().cells, cells_before_);
}

TEST_F(DownLoadTest, TheNextRadioStartsWithAnEmptyBarAndFillsIt) {
  ConnectBlankRadio();
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('y'));
  // Part way through the second radio, then at its end.
  hl.console->push(key::Esc, 2000000 + 204 + 10 * 12 - 5);  // 10 ms a block
  EXPECT_THROW(RunCommand(DownLoad), platform::KeysExhausted);
  EXPECT_EQ(test::ScreenText(41, 42, 9), "2F");
  EXPECT_EQ(CellAttr(27, 12), ui.red + ui.gray * 16);
  EXPECT_EQ(CellAttr(28, 12), ui.black + ui.gray * 16);

  // The throw left the first command unfinished, so everything is set up afresh; the serial line
  // has to be installed on the new clock and line pointed at it before a radio is connected.
  hl = test::ResetAll();
  line = &sim::InstallSimulatedSerial(*hl.clock);
  StartEditor();
  ConnectBlankRadio();
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('y'));
  EXPECT_THROW(RunCommand(DownLoad), platform::KeysExhausted);
  EXPECT_EQ(test::ScreenText(22, 44, 9), " Sending Address : 317H");
  for (int x = 26; x <= 58; ++x) EXPECT_EQ(CellAttr(x, 12), ui.red + ui.gray * 16) << x;
  EXPECT_EQ(WriteAddresses().size(), 2u * 203);
}

// A console that keeps every state line it was shown, each once.
class StateLines : public platform::HeadlessConsole {
 public:
  using HeadlessConsole::HeadlessConsole;
  // Reads the same place as ScreenText(22, 58, 10): row 10 is index 9, columns count from 1, and
  // each cell takes two bytes with the character first. A text is compared only with the one
  // before it, so one that came back later would be listed again.
  void present(const platform::ScreenImage& screen) override {
    HeadlessConsole::present(screen);
    std::string line;
    for (int x = 22; x <= 58; ++x) line += static_cast<char>(screen.cells[(9 * platform::kCols + x - 1) * 2]);
    if (line.find("Working") != std::string::npos && (shown.empty() || shown.back() != line))
      shown.push_back(line);
  }
  std::vector<std::string> shown;
};

// What the state line says while the radio is written, not only at the end:
// each text covers the one before it.
TEST_F(DownLoadTest, TheStateLineWhileTheWriteRuns) {
  auto console = std::make_unique<StateLines>(*hl.clock);
  // The reference stays good after the move below, which hands over ownership but leaves the
  // object where it is. hl.console must follow, since the console it pointed to is replaced.
  StateLines& states = *console;
  platform::Installed().console = std::move(console);
  hl.console = &states;
  ConnectBlankRadio();
  Type("y");
  EXPECT_THROW(RunCommand(DownLoad), platform::KeysExhausted);
  EXPECT_EQ(states.shown, (std::vector<std::string>{
                              " Working         : Confirm Request   ",
                              " Working         : Data Transmit     ",
                              " Working         : Complete          ",
                          }));
}

TEST_F(DownLoadTest, TheStateLineTellsHowTheWriteEnded) {
  struct Case {
    const char* name;
    bool connected;
    RadioSetup setup;
    // 0 queues no Esc at all.
    int esc_at_ms;
    const char* state;
    // Counts every request, repeats included: the last block fails after 202 good ones and is
    // tried ten times, 202 + 10 = 212. Esc at 500 ms comes 296 ms after the first block, in the
    // 30th, which is still sent.
    std::size_t writes_sent;
  };
  RadioSetup refuses;
  refuses.faults.wrong_first_every = 1;
  RadioSetup extra;
  extra.faults.extra_byte = true;
  RadioSetup hangs_up;
  hangs_up.faults.hangup_after = 61;  // the link check and 60 blocks, then nothing more is sent
  RadioSetup tail;
  tail.faults.wrong_tail = true;
  RadioSetup last_fails;
  last_fails.faults.answer_limit = 203;  // everything but the last block
  for (const auto& c : std::vector<Case>{
           {"no radio", false, {}, 0, " Working         : No answer         ", 0},
           {"first byte wrong", true, refuses, 0, " Working         : Stopped at 0000 H ", 10},
           {"an extra byte", true, extra, 0, " Working         : Stopped at 0000 H ", 10},
           {"hang-up", true, hangs_up, 0, " Working         : Stopped at 00F0 H ", 60},
           {"the last block", true, last_fails, 0, " Working         : Stopped at 0328 H ", 212},
           {"Esc", true, {}, 500, " Working         : Cancelled         ", 30},
           {"only the first byte confirms", true, tail, 0, " Working         : Complete          ", 203},
       }) {
    SCOPED_TRACE(c.name);
    hl = test::ResetAll();
    line = &sim::InstallSimulatedSerial(*hl.clock);
    StartEditor();
    ConnectBlankRadio(c.setup);
    line->connected = c.connected;
    Type("y");
    if (c.esc_at_ms) hl.console->push(key::Esc, c.esc_at_ms);
    EXPECT_THROW(RunCommand(DownLoad), platform::KeysExhausted);
    EXPECT_EQ(test::ScreenText(22, 58, 10), c.state);
    EXPECT_EQ(WriteAddresses().size(), c.writes_sent);
  }
}

// The state line names the block that failed, 60 * 4 = 240 = F0H, while the address display still
// shows the end of the last full cell, 239 = EFH.
TEST_F(DownLoadTest, AFailedBlockIsCountedBeforeTheTransferStops) {
  RadioSetup hangs_up;
  hangs_up.faults.hangup_after = 61;
  ConnectBlankRadio(hangs_up);
  EXPECT_EQ(StateLineAtTheEnd(), " Working         : Stopped at 00F0 H ");
  // 61 blocks counted: ten cells, the last at block 59.
  EXPECT_EQ(test::ScreenText(41, 42, 9), "EF");
  EXPECT_EQ(CellAttr(35, 12), ui.red + ui.gray * 16);
  EXPECT_EQ(CellAttr(36, 12), ui.black + ui.gray * 16);
}

TEST_F(DownLoadTest, TenAttemptsOf200msForABlock) {
  RadioSetup extra;
  extra.faults.extra_byte = true;
  ConnectBlankRadio(extra);
  StateLineAtTheEnd();
  EXPECT_EQ(WriteAddresses(), std::vector<unsigned>(10, 0));
  // 204 ms pass before the first attempt and 150 ms after the tenth, 2354 ms in all; a change to
  // the number of attempts or their deadline shows up here.
  EXPECT_EQ(hl.clock->now_ms(), 204 + 10 * 200 + 150);
}

TEST_F(DownLoadTest, APortThatCannotBeOpenedEndsTheCommand) {
  line->open_error = platform::OpenError(ENOENT, "No such file or directory");
  platform::Settings().com1 = "/dev/ttyUSB7";
  Type("y");
  KeyLater(key::Enter);
  RunCommand(DownLoad);  // asking for the next radio would run out of keys
  EXPECT_NE(ShownText(11, 12, 59).find(" /dev/ttyUSB7: not found; no serial ports found "), std::string::npos);
  EXPECT_TRUE(line->sent.empty());
  EXPECT_EQ(windows.WCnT, 0);
  EXPECT_EQ(platform::Video().cells, cells_before_);
}

TEST_F(DownLoadTest, NoAtTheInstructionsDoesNothing) {
  ConnectBlankRadio();
  Type("n");
  RunCommand(DownLoad);
  EXPECT_EQ(ShownText(12, 8, 56), "                     - Down Load -                      ");
  EXPECT_EQ(line->opens, 0);
  // SetUp blanked the image, so finding it still blank shows that a refusal comes before the
  // rebuild from the set.
  EXPECT_EQ(data.eepdata, BlankImage());
  EXPECT_EQ(platform::Video().cells, cells_before_);
}

}  // namespace
}  // namespace kb
