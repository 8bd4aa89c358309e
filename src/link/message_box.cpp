#include "link/message_box.h"

#include "platform/platform.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

// The answer a character gives, or 0 for none.
char AnswerOf(int ch) {
  switch (ch) {
    case 'Y': case 'y': case 13: return 'y';
    case 'N': case 'n': case 27: return 'n';
    default: return 0;
  }
}

}  // namespace

char Message_Box(std::span<const std::string_view> msg) {
  ytOpenWindowXy(10, 6, 71, 16, ui.black, ui.gray, 2);
  ytOutString(35, 6, ui.yellow, ui.gray, " Message ");
  for (std::size_t j = 0; j < msg.size(); ++j) {
    ytOutString(12, 8 + static_cast<int>(j), ui.black, ui.gray, msg[j]);
  }
  for (;;) {
    int ch = platform::ReadChar();
    // A key without a character is one key: its scan code is not an answer.
    if (ch == 0) platform::ReadChar();
    if (char answer = AnswerOf(ch)) {
      ytCloseWindow();
      return answer;
    }
    WarningSound();
  }
}

}  // namespace kb
