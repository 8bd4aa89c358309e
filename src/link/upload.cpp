// Up Load: reads the radio's memory into a scratch image; only a complete
// read replaces the image and the set.
#include <array>
#include <string>
#include <string_view>

#include "editor/band_window.h"
#include "editor/edit_screen.h"
#include "files/drives.h"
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

constexpr InstructionLines kUpLoadText = InstructionText(
    "                      - Up Load -                       ");
// InstructionText takes the title line as it is given; a title of another width than the lines
// below it stops the build here.
static_assert(kUpLoadText[0].size() == kUpLoadText[1].size());

void OpenUpLoadWindow() {
  OpenTransferWindow(38, " Up Load ", " Reading Address : 00 H",
                     " Working         : Data Request");
}

TransferResult ReadRadio(RadioMemory& memory) {
  Progress progress;
  TransferHooks hooks;
  hooks.stop = EscPressed;
  // Holds progress by reference, which is sound because ReadBlocks returns before progress goes
  // out of scope. The last block is left out of the count.
  hooks.done = [&](unsigned a) {
    if (a != LastBlock()) CountBlock(progress, a);
  };
  return ReadBlocks(memory, hooks);
}

std::string FailureText(const TransferResult& r) {
  switch (r.end) {
    case TransferEnd::NoAnswer: return " No answer from the radio. ";
    case TransferEnd::Stopped: return " Up Load cancelled. ";
    case TransferEnd::Disconnected: return DisconnectedMessage(modem.device).window;
    // Complete does not reach this function: RunUpLoad asks for a text only after any other end.
    default: return " Read failed at address " + Hex4(r.at) + " H ";
  }
}

// Reads the radio; only a complete read replaces the image and the set.
void RunUpLoad() {
  OpenUpLoadWindow();
  // The final 3 stands for 8 data bits (5 + 3); with parity 0 and stop value 0 the line runs at
  // 9600 baud, no parity, one stop bit.
  Port_init(data.ComPort, 9600, 0, 0, 3);
  if (!Init_modem()) {
    // The transfer window is already up when the port is opened, so a failed open has to take it
    // down before the message appears.
    ytCloseWindow();
    MessageWindow(modem.open_error);
    return;
  }
  RadioMemory memory{};
  TransferResult result = ReadRadio(memory);
  ShowState(EndState(result));
  ShowEndLine();
  ytAlertKeyErr();
  // The end state stays on the screen until a key is pressed, and the port is still open
  // meanwhile.
  platform::ReadKey();
  ytCloseWindow();
  if (result.end != TransferEnd::Complete) {
    Close_modem();
    MessageWindow(FailureText(result));
    return;
  }
  // The scratch memory reaches the image only here, past both early returns, so a cancelled or
  // failed read leaves the data in the editor as it was.
  StoreMemory(data.eepdata, memory);
  ConEepPara(BandQuestion(GetCurDirText()));
  NewFile(data.MaxChNo, GetCurDirText());
  data.oldc = CursorPos{20, 6};
  // The early return after a failed read closes the port itself, so each path that opened it also
  // closes it.
  Close_modem();
}

}  // namespace

void UpLoad() {
  ShowComment();
  ytSetCurShape(ui.OFF);
  if (Message_Box(kUpLoadText) == 'y') RunUpLoad();
}

}  // namespace kb
