// The standard message window and the speaker tones.
#pragma once

#include <string_view>

namespace kb {

void MessageWindow(std::string_view msg);
void ytAlertKeyErr();  // 400 Hz, 150 ms: a key with no meaning here
void WarningSound();   // 65 Hz, 100 ms: a refused entry
void beep();           // 80 Hz, pause, 70 Hz: the question before leaving

}  // namespace kb
