// The instruction window and the two transfer windows as first drawn: every
// text at its place in its colours.
#include <gtest/gtest.h>

#include <cerrno>

#include <memory>
#include <string>
#include <vector>

#include "shell/menu_commands.h"
#include "link/transfer.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

// A line whose device cannot be opened; it keeps the screen as it was when
// the transfer tried to open it, the transfer window fully drawn.
class ScreenAtOpen final : public platform::SerialPort {
 public:
  explicit ScreenAtOpen(platform::ScreenImage& at_open) : at_open_(at_open) {}
  platform::OpenError open(const std::string&, const platform::LineFormat&,
                           platform::ReceiveHandler) override {
    // The picture is taken before the error goes back, because the caller answers the failure with
    // a message of its own and the screen left at the end of the command is no longer the one to
    // compare.
    at_open_ = platform::Video();
    return platform::OpenError(EIO, "Input/output error");
  }
  void close() override {}
  bool disconnected() override { return false; }
  void discard_input() override {}
  void send(std::uint8_t) override {}
  void wait(std::int64_t, bool) override {}
  std::int64_t now_us() override { return 0; }

 private:
  platform::ScreenImage& at_open_;
};

// The place is that of the first character, with columns and rows counted from 1; the rest of the
// text follows on the same row.
struct Item {
  int x, y;
  std::string text;
  uchar fore, back;
};

void ExpectItems(const platform::ScreenImage& screen, const std::vector<Item>& items) {
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    for (std::size_t i = 0; i < item.text.size(); ++i) {
      // A row is 80 cells of two bytes, the character and then its colours. Column 20 of row 6 is
      // byte 5 * 160 + 19 * 2 = 838, with its colours at 839.
      std::size_t at = static_cast<std::size_t>((item.y - 1) * 160 + (item.x - 1 + static_cast<int>(i)) * 2);
      // The cast keeps frame characters such as 0xC9 from comparing as negative numbers where char
      // is signed.
      EXPECT_EQ(screen.cells[at], static_cast<std::uint8_t>(item.text[i])) << "column " << item.x + i;
      // The text colour sits in the low four bits and the background above it, hence the factor
      // 16.
      EXPECT_EQ(screen.cells[at + 1], item.fore + item.back * 16) << "column " << item.x + i;
    }
  }
}

class TransferWindowTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetColor();
    // The port keeps a reference to at_open_, so the picture outlives the command that opened the
    // line and can be read by the test afterwards.
    platform::InstallSerial(std::make_unique<ScreenAtOpen>(at_open_));
  }
  // Two corners are enough to fix the frame at columns 20 to 63 and rows 6 to 15. The colours are
  // read from ui at the call, so call this after SetUp().
  std::vector<Item> Common() const {
    const std::string bar(33, static_cast<char>(0xB0));
    return {
        {20, 6, "\xC9\xCD", ui.white, ui.gray},   // the double frame
        {62, 15, "\xCD\xBC", ui.white, ui.gray},
        {26, 12, bar, ui.black, ui.gray},
        {21, 14, "         Press [ESC] key to cancel        ", ui.cyan, ui.blue},
    };
  }

  platform::ScreenImage at_open_;
};

TEST_F(TransferWindowTest, TheInstructionWindow) {
  // No key: the window stays up where it waits for the answer.
  EXPECT_THROW(RunCommand(UpLoad), platform::KeysExhausted);
  // The exception leaves the window on the screen, so here the live screen is compared.
  ExpectItems(platform::Video(), {
                                     {10, 6, "\xC9\xCD", ui.black, ui.gray},
                                     {70, 16, "\xCD\xBC", ui.black, ui.gray},
                                     {35, 6, " Message ", ui.yellow, ui.gray},
                                     {12, 8, "                      - Up Load -                       ", ui.black, ui.gray},
                                     {12, 13, std::string(56, ' '), ui.black, ui.gray},
                                     {12, 14, "                                 Are you ready ? (Y/N)  ", ui.black, ui.gray},
                                 });
}

TEST_F(TransferWindowTest, TheUpLoadWindow) {
  // Answers the "Are you ready" question; without it the port would not be opened and at_open_
  // would stay unfilled.
  Type("y");
  Keys({key::Space});  // the message about the port
  RunCommand(UpLoad);
  std::vector<Item> items = Common();
  items.insert(items.end(), {
                                {38, 6, " Up Load ", ui.white, ui.gray},
                                {22, 9, " Reading Address : 00 H", ui.black, ui.gray},
                                {22, 10, " Working         : Data Request", ui.black, ui.gray},
                            });
  ExpectItems(at_open_, items);
}

TEST_F(TransferWindowTest, TheDownLoadWindow) {
  Type("y");
  Keys({key::Space});
  RunCommand(DownLoad);
  std::vector<Item> items = Common();
  // The longer title starts one column further left than " Up Load ", so both are centred on
  // column 42.
  items.insert(items.end(), {
                                {37, 6, " Down Load ", ui.white, ui.gray},
                                {22, 9, " Sending Address : 00 H", ui.black, ui.gray},
                                {22, 10, " Working         : Confirm Request", ui.black, ui.gray},
                            });
  ExpectItems(at_open_, items);
}

}  // namespace
}  // namespace kb
