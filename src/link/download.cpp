// Down Load: writes the set into one radio after another, the image rebuilt
// from the set for each.
#include <array>
#include <string>
#include <string_view>

#include "link/blocks.h"
#include "link/message_box.h"
#include "link/port.h"
#include "link/port_messages.h"
#include "link/transfer.h"
#include "link/transfer_window.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/platform.h"
#include "ui/status_line.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr InstructionLines kDownLoadText = InstructionText(
    "                     - Down Load -                      ");
static_assert(kDownLoadText[0].size() == kDownLoadText[1].size());

void OpenDownLoadWindow() {
  OpenTransferWindow(37, " Down Load ", " Sending Address : 00 H",
                     " Working         : Confirm Request");
}

// Writes the image block by block.
TransferResult WriteRadio() {
  Progress progress;
  TransferHooks hooks;
  hooks.linked = [] { ShowState(" Working         : Data Transmit     "); };
  hooks.stop = EscPressed;
  // A block that failed is still counted before the transfer stops.
  hooks.done = [&](unsigned a) {
    if (a != LastBlock()) CountBlock(progress, a);
  };
  return WriteBlocks(data.eepdata, hooks);
}

// One radio; false when the port could not be opened or the adaptor went
// away: there is no next radio to ask for then.
bool WriteOneRadio() {
  OpenDownLoadWindow();
  ConParaEep();
  Port_init(data.ComPort, 9600, 0, 0, 3);
  if (!Init_modem()) {
    ytCloseWindow();
    MessageWindow(modem.open_error);
    return false;
  }
  TransferResult result = WriteRadio();
  ShowState(EndState(result));
  ShowEndLine();
  ytAlertKeyErr();
  platform::ReadKey();
  ytCloseWindow();
  Close_modem();
  if (!modem.close_error.empty()) {
    MessageWindow(modem.close_error);
    return false;
  }
  if (result.end != TransferEnd::Disconnected) return true;
  MessageWindow(DisconnectedMessage(modem.device).window);
  return false;
}

}  // namespace

void DownLoad() {
  ShowComment();
  ytSetCurShape(ui.OFF);
  while (Message_Box(kDownLoadText) == 'y' && WriteOneRadio()) {
  }
}

}  // namespace kb
