// Up Load: reads the radio's memory into a scratch image; only a complete
// read replaces the image and the set.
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
#include "model/new_file.h"
#include "model/program_data.h"
#include "platform/platform.h"
#include "shell/status_line.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr InstructionLines kUpLoadText = InstructionText(
    "                      - Up Load -                       ");
static_assert(kUpLoadText[0].size() == kUpLoadText[1].size());

constexpr int kReadAttempts = 9;

enum class ReadEnd { Complete, NoAnswer, Cancelled, Failed };

struct ReadResult {
  ReadEnd end = ReadEnd::Complete;
  unsigned failed_at = 0;  // the block that could not be read
};

void OpenUpLoadWindow() {
  OpenTransferWindow(38, " Up Load ", " Reading Address : 00 H",
                     " Working         : Data Request");
}

// One read request and its answer.
bool ReadOnce(unsigned addr, Block& block, std::int64_t& sent_at_us) {
  EmptyRing();
  send_addr(addr);
  sent_at_us = LinkNowUs();
  return WaitAnswer(protocol::kReadAnswerSize, block, sent_at_us);
}

// Two requests per attempt, whose answers must agree, up to 9 attempts.
bool ReadBlock(unsigned addr, Block& block) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    Block second{};
    std::int64_t first_sent = 0, second_sent = 0;
    bool first_ok = ReadOnce(addr, block, first_sent);
    bool second_ok = ReadOnce(addr, second, second_sent);
    if (first_ok && second_ok) {
      if (strcmp1(block, second) == 0) return true;
      // The second request's remaining steps pass before the next attempt.
      WaitUntilUs(second_sent + kAnswerSteps * kAnswerStepUs);
    }
  }
  return false;
}

ReadResult ReadRadio(Image& image) {
  if (!send_v()) return {ReadEnd::NoAnswer};
  Progress progress;
  for (unsigned a = 0;; a += 4) {
    if (EscPressed()) return {ReadEnd::Cancelled};
    Block block{};
    if (!ReadBlock(a, block)) return {ReadEnd::Failed, a};
    StoreBlock(image, a, block);
    if (a == LastBlock()) return {ReadEnd::Complete};
    CountBlock(progress, a);
  }
}

// The state line at the end, in the words of the Down Load.
std::string EndState(const ReadResult& r) {
  switch (r.end) {
    case ReadEnd::Complete: return std::string(kStateComplete);
    case ReadEnd::NoAnswer: return std::string(kStateNoAnswer);
    case ReadEnd::Cancelled: return std::string(kStateCancelled);
    case ReadEnd::Failed: break;
  }
  return StoppedAtState(r.failed_at);
}

std::string FailureText(const ReadResult& r) {
  switch (r.end) {
    case ReadEnd::NoAnswer: return " No answer from the radio. ";
    case ReadEnd::Cancelled: return " Up Load cancelled. ";
    default: return " Read failed at address " + Hex4(r.failed_at) + " H ";
  }
}

// Reads the radio; only a complete read replaces the image and the set.
void RunUpLoad() {
  OpenUpLoadWindow();
  Port_init(data.ComPort, 9600, 0, 0, 3);
  if (!Init_modem()) {
    ytCloseWindow();
    MessageWindow(modem.open_error);
    return;
  }
  Image image = data.eepdata;
  ReadResult result = ReadRadio(image);
  ShowState(EndState(result));
  ShowEndLine();
  ytAlertKeyErr();
  platform::ReadKey();
  ytCloseWindow();
  if (result.end != ReadEnd::Complete) {
    Close_modem();
    MessageWindow(FailureText(result));
    return;
  }
  data.eepdata = image;
  ConEepPara();
  CloseMMenu();
  NewFile(data.MaxChNo);
  data.oldc = CursorPos{20, 6};
  Close_modem();
}

}  // namespace

void UpLoad() {
  CloseMMenu();
  ShowComment();
  ytSetCurShape(ui.OFF);
  if (Message_Box(kUpLoadText) == 'y') RunUpLoad();
  EndCommand();
}

}  // namespace kb
