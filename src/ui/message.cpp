/*
 * Shows an error window that waits for a key and then closes, and sounds the speaker tones.
 */
#include "ui/message.h"

#include "platform/platform.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr std::string_view kTitle = " System Error ";
constexpr std::string_view kPrompt =
    "               Press any key to continue...                ";

}  // namespace

void MessageWindow(std::string_view msg) {
  ytOpenWindowXy(10, 10, 70, 15, ui.white, ui.gray, 2);
  ytOutString(33, 10, ui.red, ui.gray, kTitle);
  int len = static_cast<int>(msg.size());
  // Centres the text in the 60 columns from 10: a message of 20 characters starts at column 30.
  ytOutString(10 + (60 - len) / 2, 12, ui.white, ui.gray, msg);
  ytOutString(11, 14, ui.yellow, ui.blue, kPrompt);
  // An extended key arrives as 0 and a code; the second read keeps the code from being taken as
  // the next key.
  if (platform::ReadChar() == 0) platform::ReadChar();
  ytCloseWindow();
}

void ytAlertKeyErr() { platform::Tone(400, 150); }

void WarningSound() { platform::Tone(65, 100); }

void beep() {
  platform::Tone(80, 100);
  platform::Tone(0, 100);
  platform::Tone(70, 100);
}

}  // namespace kb
