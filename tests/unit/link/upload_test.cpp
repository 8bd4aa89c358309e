/*
 * Runs the UpLoad command, which reads a radio's memory into the editor, against a simulated radio
 * on a simulated clock. The fixture keeps a programmed set as the radio's contents and gives the
 * editor a fresh one, so a read that worked and one that changed nothing can be told apart. Keys
 * are queued before the command starts; when they run out, KeysExhausted stops it in the middle,
 * with its windows and port still open, so that the screen can be examined. Checks then compare
 * the set, the image, the screen, the bytes sent and the time passed.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "shell/menu_commands.h"
#include "link/port.h"
#include "link/transfer.h"
#include "support/link_fixture.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using platform::CharKey;
using sim::RadioSetup;
using platform::RecordingSpeaker;

class UpLoadTest : public test::LinkTest {
 protected:
  // The order matters: the radio's contents are taken from the programmed set before StartEditor
  // replaces it, and the "before" copies are taken after the marker in entry 900 is written, so
  // that they include it.
  void SetUp() override {
    LinkTest::SetUp();
    StartProgrammed();
    radio_set_ = test::SnapshotSet();
    radio_memory_ = MemoryOfImage(data.eepdata);
    StartEditor();  // the editor holds a fresh set again
    data.eepdata[900] = {'x', 'y'};
    before_ = test::SnapshotSet();
    image_before_ = data.eepdata;
    cells_before_ = platform::Video().cells;
  }
  // The memory is copied at the time of the call, so a test that alters radio_memory_ has to do so
  // first.
  sim::RadioModel& ConnectProgrammedRadio(RadioSetup setup = {}) {
    auto& radio = Connect(setup);
    radio.memory = radio_memory_;
    return radio;
  }
  // A read that fails or is refused must leave no trace: the set, the image and the screen are as
  // before, no window is open and the port is closed.
  void ExpectNothingChanged() {
    EXPECT_EQ(test::SnapshotSet(), before_);
    EXPECT_EQ(data.eepdata, image_before_);
    EXPECT_EQ(platform::Video().cells, cells_before_);
    EXPECT_EQ(windows.WCnT, 0);
    EXPECT_EQ(data.JFlag, 1u);
    EXPECT_FALSE(modem.is_open);
  }
  // Steps through the sent bytes request by request, 3 bytes for 52h, 7 for 57h and 1 for others,
  // so that address and data bytes are not taken for requests. In 56 52 00 14 it finds one 56h and
  // one 52h.
  int Requests(std::uint8_t kind) const {
    int n = 0;
    std::size_t i = 0;
    while (i < line->sent.size()) {
      std::uint8_t b = line->sent[i].value;
      if (b == kind) ++n;
      i += b == 0x52 ? 3 : b == 0x57 ? 7 : 1;
    }
    return n;
  }

  test::SetSnapshot radio_set_, before_;
  std::array<std::uint8_t, sim::kRadioMemory> radio_memory_{};
  Image image_before_{};
  decltype(platform::Video().cells) cells_before_{};
};

TEST_F(UpLoadTest, ACompleteReadReplacesTheImageAndTheSet) {
  ConnectProgrammedRadio();
  std::string file = data.CurFName;
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  EXPECT_EQ(test::SnapshotSet(), radio_set_);
  EXPECT_EQ(MemoryOfImage(data.eepdata), radio_memory_);
  EXPECT_EQ((EepEntry{'x', 'y'}), data.eepdata[900]) << "entries past the last block stay";
  EXPECT_EQ(data.CurFName, file);
  EXPECT_EQ(Requests(0x56), 1);
  // The 812 bytes make 203 blocks of 4, and each block is asked for twice.
  EXPECT_EQ(Requests(0x52), 406);
  EXPECT_EQ(test::ScreenText(20, 27, 6), "148.0125");
  EXPECT_EQ(windows.WCnT, 0);
  EXPECT_EQ(data.oldc.B1, 20);
  EXPECT_EQ(data.oldc.B2, 6);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_FALSE(modem.is_open);
  EXPECT_FALSE(line->is_open);
  // The end: the key-error tone, then the key.
  EXPECT_EQ(hl.speaker->tones.back(), (RecordingSpeaker::Sound{400, 150}));
}

TEST_F(UpLoadTest, AfterACompleteReadTheGridHasTheKeyboardAtItsFirstCell) {
  // F7 pressed on channel 3's transmit frequency, after a menu had been open.
  data.JobX = 50;
  // The job is left away from the first cell and the menu counter is set, so the checks below fail
  // unless the read puts the grid back in charge.
  data.JobY = 10;
  data.InFlag = 3;
  ytSetCurXy(50, 10);
  menu.MMcnt = 3;
  const std::string status = test::ScreenText(1, 80, 25);
  ConnectProgrammedRadio();
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  EXPECT_EQ(test::ScreenText(1, 80, 25), status) << "the grid's status line, not a menu's help";
  EXPECT_EQ(data.JobX, 20);
  EXPECT_EQ(data.JobY, 6);
  EXPECT_EQ(platform::Video().cur_x, 20);
  EXPECT_EQ(platform::Video().cur_y, 6);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
}

TEST_F(UpLoadTest, TheWindowAtTheEndOfAReadInBothStyles) {
  for (char variant : {'1', '2'}) {
    SCOPED_TRACE(variant);
    ui.VIDEOMODE = variant;
    SetColor();
    ConnectProgrammedRadio();
    Type("y");
    // No key for the end: the command stops where it waits for it.
    EXPECT_THROW(RunCommand(UpLoad), platform::KeysExhausted);
    EXPECT_EQ(test::ScreenText(38, 46, 6), " Up Load ");
    // The address is renewed after every sixth block, so it last changed at block 198 of 203: 198
    // * 4 - 1 = 791, which is 317h. The 33 cells of the bar, one for six blocks, are full at the
    // same moment.
    EXPECT_EQ(test::ScreenText(22, 44, 9), " Reading Address : 317H");
    EXPECT_EQ(test::ScreenText(22, 58, 10), " Working         : Complete          ");
    EXPECT_EQ(test::ScreenText(21, 62, 14), "   End   :          Press any key         ");
    for (int x = 21; x <= 62; ++x) {
      EXPECT_EQ(CellAttr(x, 14), ui.cyan + (x <= 28 ? ui.lblue : ui.blue) * 16) << x;
    }
    bool plain = variant == '2';
    uchar painted = plain ? ui.white + ui.cyan * 16 : ui.red + ui.gray * 16;
    for (int x = 26; x <= 58; ++x) {
      EXPECT_EQ(CellChar(x, 12), 0xB0) << x;
      EXPECT_EQ(CellAttr(x, 12), painted) << x;
    }
    while (windows.WCnT > 0) ytCloseWindow();
    // The exception left the command half done, so its windows and port are closed here before the
    // next style is tried.
    Close_modem();
  }
}

TEST_F(UpLoadTest, TheEndOfAReadShowsHowItEnded) {
  struct Case {
    const char* name;
    bool connected;
    RadioSetup setup;
    int esc_at_ms;  // 0: none
    const char* state;
  };
  RadioSetup hangs_up;
  hangs_up.faults.hangup_after = 100;
  // The hang-up comes after the link check and 99 read requests. Of these, 98 complete 49 blocks,
  // so the read stops at 49 * 4 = 196, or 00C4h.
  for (const auto& c : std::vector<Case>{
           {"complete", true, {}, 0, " Working         : Complete          "},
           {"no radio", false, {}, 0, " Working         : No answer         "},
           {"Esc", true, {}, 300, " Working         : Cancelled         "},
           {"hang-up", true, hangs_up, 0, " Working         : Stopped at 00C4 H "},
       }) {
    SCOPED_TRACE(c.name);
    ConnectProgrammedRadio(c.setup);
    line->connected = c.connected;
    Type("y");
    if (c.esc_at_ms) hl.console->push(key::Esc, hl.clock->now_ms() + c.esc_at_ms);
    // No key for the end: the command stops where it waits for it, after
    // the tone.
    EXPECT_THROW(RunCommand(UpLoad), platform::KeysExhausted);
    EXPECT_EQ(hl.speaker->tones.back(), (RecordingSpeaker::Sound{400, 150}));
    EXPECT_EQ(test::ScreenText(22, 58, 10), c.state);
    EXPECT_EQ(test::ScreenText(21, 59, 14), "   End   :          Press any key      ");
    EXPECT_EQ(CellAttr(28, 14), ui.cyan + ui.lblue * 16);
    EXPECT_EQ(CellAttr(29, 14), ui.cyan + ui.blue * 16);
    while (windows.WCnT > 0) ytCloseWindow();
    Close_modem();
  }
}

TEST_F(UpLoadTest, TheProgressShowsEverySixthBlock) {
  // Without wire timing each block takes two 10 ms steps; blocks start
  // after the 200 ms the adaptor settles and the 4 ms link check.
  struct Case {
    int blocks_done;
    const char* address;
    int cells;
  };
  for (auto [blocks, address, cells] :
       std::vector<Case>{{5, "00", 0}, {6, "17", 1}, {12, "2F", 2}, {18, "47", 3}, {23, "47", 3}}) {
    SCOPED_TRACE(blocks);
    // The Esc times below count from zero, so each case needs a new clock, and the simulated line
    // has to be installed again because it runs on that clock.
    hl = test::ResetAll();
    line = &sim::InstallSimulatedSerial(*hl.clock);
    StartEditor();
    ConnectProgrammedRadio();
    Type("y");
    // Esc arrives 5 ms before the last wanted block ends. That block is still finished, so its two
    // requests are counted below. For 6 blocks, Esc comes at 319 ms and the block ends at 324.
    hl.console->push(key::Esc, 204 + 20 * blocks - 5);
    EXPECT_THROW(RunCommand(UpLoad), platform::KeysExhausted);
    EXPECT_EQ(test::ScreenText(41, 42, 9), address);
    // A cell is painted for each six finished blocks: 23 blocks still show three cells and the
    // address of block 18, 18 * 4 - 1 = 47h.
    for (int x = 26; x <= 58; ++x) {
      EXPECT_EQ(CellAttr(x, 12), x < 26 + cells ? ui.red + ui.gray * 16 : ui.black + ui.gray * 16)
          << x;
    }
    EXPECT_EQ(Requests(0x52), 2 * blocks);
  }
}

TEST_F(UpLoadTest, AFailedReadLeavesEverythingAndSaysWhy) {
  struct Case {
    const char* name;
    bool connected;
    RadioSetup setup;
    int esc_at_ms;  // 0: none
    const char* message;
  };
  RadioSetup hangs_up;
  hangs_up.faults.hangup_after = 100;  // the link check and 99 read requests
  RadioSetup disagrees;
  disagrees.faults.wrong_first_every = 2;  // every second answer differs from the first
  RadioSetup echo_only;
  // The adaptor is there but the radio answers nothing; the user must get the same message as with
  // no connection at all.
  echo_only.faults.answer_limit = 0;
  // The late Esc falls in block 202 of 203: a read that lacks a single block must be thrown away
  // like one that has barely begun.
  for (const auto& c : std::vector<Case>{
           {"no radio", false, {}, 0, " No answer from the radio. "},
           {"adaptor without radio", true, echo_only, 0, " No answer from the radio. "},
           {"Esc", true, {}, 300, " Up Load cancelled. "},
           {"Esc before the last block", true, {}, 204 + 20 * 202 - 5, " Up Load cancelled. "},
           {"hang-up", true, hangs_up, 0, " /dev/ttyS0: the adaptor was disconnected "},
           {"answers disagree", true, disagrees, 0, " Read failed at address 0000 H "},
       }) {
    SCOPED_TRACE(c.name);
    line->sent.clear();
    ConnectProgrammedRadio(c.setup);
    line->connected = c.connected;
    Type("y");
    if (c.esc_at_ms) hl.console->push(key::Esc, hl.clock->now_ms() + c.esc_at_ms);
    KeyLater(key::Space);  // after the beep
    KeyLater(key::Enter);  // the message
    RunCommand(UpLoad);
    // The message has been closed by now and the screen is back as it was, so the text is looked
    // up in what was shown earlier.
    EXPECT_NE(ShownText(11, 12, 59).find(c.message), std::string::npos) << ShownText(11, 12, 59);
    EXPECT_EQ(ShownText(33, 10, 14), " System Error ");
    ExpectNothingChanged();
    // Both keys were used, one for the end of the read and one for the message, so neither is left
    // for the editor.
    EXPECT_TRUE(hl.console->keys.empty());
  }
}

TEST_F(UpLoadTest, ABlockGetsNineAttemptsOfTwoRequests) {
  RadioSetup disagrees;
  disagrees.faults.wrong_first_every = 2;
  ConnectProgrammedRadio(disagrees);
  Type("y");
  EXPECT_THROW(RunCommand(UpLoad), platform::KeysExhausted);
  // Nine attempts of two requests are all spent on the first block; once it is given up, no other
  // block is asked for.
  EXPECT_EQ(Requests(0x52), 18);
  // Each attempt: the first answer at its first step, the second request's
  // full 200 ms; then the tone.
  EXPECT_EQ(hl.clock->now_ms(), 204 + 9 * (10 + 200) + 150);
}

TEST_F(UpLoadTest, EachAttemptComparesItsOwnTwoAnswers) {
  // Every third request goes unanswered, so some attempts have only their
  // second answer. Blocks whose first bytes are equal show whether that
  // answer is wrongly matched with a block left from before.
  for (unsigned a = 0; a < 812; a += 4) radio_memory_[a] = 0x10;
  RadioSetup drops;
  drops.faults.drop_every = 3;
  ConnectProgrammedRadio(drops);
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  auto read = MemoryOfImage(data.eepdata);
  for (unsigned k = 0; k < 812; ++k) EXPECT_EQ(read[k], radio_memory_[k]) << k;
}

TEST_F(UpLoadTest, AWrongAnswerNowAndThenIsReadAgain) {
  RadioSetup flaky;
  flaky.faults.wrong_first_every = 3;
  ConnectProgrammedRadio(flaky);
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  EXPECT_EQ(test::SnapshotSet(), radio_set_);
  // A complete read takes 406 requests when nothing goes wrong, so a higher count proves that some
  // blocks were asked for again.
  EXPECT_GT(Requests(0x52), 406);
}

TEST_F(UpLoadTest, ABlockIsTakenOnlyWhenBothAnswersAgreeInAllFourBytes) {
  // The first answer for block 14h has its third byte wrong: the first
  // bytes agree, the blocks do not.
  sim::RadioModel& radio = ConnectProgrammedRadio();
  std::vector<std::uint8_t> request;
  int asked = 0;
  // Gathers the sent bytes into 3-byte read requests, passing over others such as the link check,
  // and changes the radio's memory when block 0014h is asked for. Byte 16h is the third of that
  // block; one bit of it is flipped for the first request and put right for the later ones.
  line->meddle = [&](std::uint8_t b) {
    if (request.empty() && b != 0x52) return;
    request.push_back(b);
    if (request.size() < 3) return;
    if (request[1] == 0x00 && request[2] == 0x14) {
      ++asked;
      radio.memory[0x16] = static_cast<std::uint8_t>(radio_memory_[0x16] ^ (asked == 1 ? 0x08 : 0));
    }
    request.clear();
  };
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  EXPECT_EQ(MemoryOfImage(data.eepdata), radio_memory_);
  EXPECT_EQ(test::SnapshotSet(), radio_set_);
  // The attempt failed, the second request's steps passed, the next agreed.
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(Requests(0x52), 408);
}

TEST_F(UpLoadTest, APortThatCannotBeOpenedIsReported) {
  line->open_error = platform::OpenError(EACCES, "Permission denied");
  ConnectProgrammedRadio();
  Type("y");
  // One key is enough here: the open fails before a read begins, so there is no end of a read to
  // confirm, just the message.
  KeyLater(key::Enter);
  RunCommand(UpLoad);
  EXPECT_NE(ShownText(11, 12, 59).find(" /dev/ttyS0: Permission denied "), std::string::npos);
  EXPECT_TRUE(line->sent.empty());
  ExpectNothingChanged();
}

TEST_F(UpLoadTest, TheInstructionsAndTheirAnswers) {
  struct Case {
    int key;
    bool starts;
  };
  for (auto [code, starts] : std::vector<Case>{{CharKey('Y'), true},
                                               {CharKey('y'), true},
                                               {key::Enter, true},
                                               {CharKey('N'), false},
                                               {CharKey('n'), false},
                                               {key::Esc, false}}) {
    SCOPED_TRACE(code);
    line->opens = 0;
    hl.console->push(code);
    if (starts) {
      // Connect is not called in this test, so a started read fails and needs two keys, one for
      // its end and one for the message.
      KeyLater(key::Space);
      KeyLater(key::Enter);
    }
    RunCommand(UpLoad);
    EXPECT_EQ(line->opens, starts ? 1 : 0);
    if (!starts) {
      EXPECT_EQ(ShownText(35, 6, 9), " Message ");
      EXPECT_EQ(ShownText(12, 8, 56), "                      - Up Load -                       ");
      EXPECT_EQ(ShownText(12, 14, 56), "                                 Are you ready ? (Y/N)  ");
      ExpectNothingChanged();
    }
  }
}

TEST_F(UpLoadTest, OtherKeysAtTheInstructionsOnlyWarn) {
  // Shift+F6 arrives as 0 and the scan code 59h, a "Y": still one key.
  Keys({CharKey('x'), key::F1, 0x5900, CharKey('n')});
  RunCommand(UpLoad);
  RecordingSpeaker::Sound warning{65, 100};
  EXPECT_EQ(hl.speaker->tones, (std::vector<RecordingSpeaker::Sound>{warning, warning, warning}));
  EXPECT_EQ(line->opens, 0);
  EXPECT_TRUE(hl.console->keys.empty());
}

TEST_F(UpLoadTest, TheCursorComesBackToTheCurrentCell) {
  for (auto [flag, shape] : {std::pair{3u, 7}, {2u, 0}, {1u, 7}}) {
    data.InFlag = flag;
    data.JobX = 50;
    data.JobY = 14;
    // The cursor is parked elsewhere with another shape, so the right place and shape afterwards
    // can come only from JobX, JobY and InFlag.
    ytSetCurXy(1, 2);
    ytSetCurShape(3);
    Type("n");
    RunCommand(UpLoad);
    EXPECT_EQ(platform::Video().cur_x, 50);
    EXPECT_EQ(platform::Video().cur_y, 14);
    EXPECT_EQ(platform::Video().cur_shape, shape) << flag;
    EXPECT_EQ(hl.console->last.cur_shape, ui.OFF) << "hidden while the instructions are up";
  }
}

class NoisyLineTest : public test::LinkTest {};

TEST_F(NoisyLineTest, AReadOverANoisyLineStillGetsEveryByteRight) {
  StartEditor();
  ProgramSomeChannels();
  // The set has to be converted into the image before the image is copied as the radio's memory;
  // the second StartEditor then clears the editor, so that a match at the end must come from the
  // read.
  ConParaEep();
  auto memory = MemoryOfImage(data.eepdata);
  auto set = test::SnapshotSet();
  StartEditor();
  sim::RadioSetup setup;
  setup.faults.noise = 0.01;
  // With wire timing on, bytes take their real time on the line, unlike in the tests above that
  // count 10 ms steps.
  setup.wire_timing = true;
  Connect(setup).memory = memory;
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  EXPECT_EQ(test::SnapshotSet(), set);
  EXPECT_EQ(MemoryOfImage(data.eepdata), memory);
  EXPECT_GT(line->radio.reads, 406);  // some answers were spoilt and asked for again
}

}  // namespace
}  // namespace kb
