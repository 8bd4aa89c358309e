// Down Load: writes the set into one radio after another, the image rebuilt
// from the set for each.
#include <array>
#include <string>
#include <string_view>

#include "link/framing.h"
#include "link/message_box.h"
#include "link/packing.h"
#include "link/port.h"
#include "link/transfer.h"
#include "link/transfer_window.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/platform.h"
#include "shell/status_line.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr InstructionLines kDownLoadText = InstructionText(
    "                     - Down Load -                      ");
static_assert(kDownLoadText[0].size() == kDownLoadText[1].size());

constexpr int kWriteAttempts = 10;

void OpenDownLoadWindow() {
  OpenTransferWindow(37, " Down Load ", " Sending Address : 00 H",
                     " Working         : Confirm Request");
}

// Up to 10 attempts, each confirmed by the first answer byte.
bool WriteBlock(const WriteRequest& request, const Block& check) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    EmptyRing();
    SendWriteRequest(request);
    Block answer{};
    if (!WaitAnswer(protocol::kWriteAnswerSize, answer, LinkNowUs())) continue;
    if (strcmp1(answer, check) == 0) return true;
    EmptyRing();
  }
  return false;
}

// Writes the image block by block; returns the state line of the end.
std::string WriteRadio() {
  if (!send_v()) return std::string(kStateNoAnswer);
  ShowState(" Working         : Data Transmit     ");
  Progress progress;
  for (unsigned a = 0;; a += 4) {
    if (EscPressed()) return std::string(kStateCancelled);
    WriteRequest request{};
    Block check{};
    BuildWriteRequest(data.eepdata, a, request, check);
    bool confirmed = WriteBlock(request, check);
    if (confirmed && a == LastBlock()) return std::string(kStateComplete);
    // A block that failed is still counted before the transfer stops.
    if (a != LastBlock()) CountBlock(progress, a);
    if (!confirmed) return StoppedAtState(a);
  }
}

// One radio; false when the port could not be opened.
bool WriteOneRadio() {
  OpenDownLoadWindow();
  ConParaEep();
  Port_init(data.ComPort, 9600, 0, 0, 3);
  if (!Init_modem()) {
    ytCloseWindow();
    MessageWindow(modem.open_error);
    return false;
  }
  ShowState(WriteRadio());
  ShowEndLine();
  ytAlertKeyErr();
  platform::ReadKey();
  ytCloseWindow();
  Close_modem();
  return true;
}

}  // namespace

void DownLoad() {
  CloseMMenu();
  ShowComment();
  ytSetCurShape(ui.OFF);
  while (Message_Box(kDownLoadText) == 'y' && WriteOneRadio()) {
  }
  EndCommand();
}

}  // namespace kb
