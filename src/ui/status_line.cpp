/*
 * Clears row 25 before writing the prompt and key hints, then recolours just the "F7" and "F8"
 * cells, since writing text sets its attributes too.
 */
#include "ui/status_line.h"

#include "ui/screen.h"

namespace kb {

void ShowComment() {
  ytClearScreenXy(1, 25, 80, 25, ui.black, ui.gray, ' ');
  ytOutString(2, 25, ui.black, ui.gray, "  Prompt");
  ytOutChar(12, 25, ui.black, ui.gray, static_cast<char>(0xB3));
  ytOutString(14, 25, ui.black, ui.gray, "F7 Up Load");
  ytSetAttrib(14, 15, 25, ui.red, ui.gray);
  ytOutString(26, 25, ui.black, ui.gray, "F8 Down Load");
  ytSetAttrib(26, 27, 25, ui.red, ui.gray);
}

}  // namespace kb
