/*
 * Draws the customer window and edits its two names in a loop, one field at a time. The key that
 * ends an edit decides whether the window closes or which field comes next, and each name goes
 * straight into the caller's string.
 */
#include "report/customer.h"

#include <array>

#include "platform/keycodes.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kFieldX = 37;
constexpr int kFieldCells = 19;
constexpr std::array<int, 2> kFieldY{8, 10};
constexpr std::array<int, 5> kEndKeys{key::Esc, key::Enter, key::Up, key::Down, 0};

}  // namespace

void CusToMer() {
  ytOpenWindowXy(20, 6, 63, 12, ui.black, ui.gray, 2);
  ytOutString(34, 6, ui.yellow, ui.gray, " Customer Info");
  ytOutString(25, 8, ui.black, ui.gray, "Customer  :                   ");
  ytOutString(25, 10, ui.black, ui.gray, "Printed By:                   ");
}

bool AskCustomerInfo(std::string& customer, std::string& printed_by) {
  CusToMer();
  ytSetCurShape(ui.HCURSOR);
  customer.clear();
  printed_by.clear();
  const std::array<std::string*, 2> names{&customer, &printed_by};
  size_t field = 0;
  for (;;) {
    const auto y = static_cast<uchar>(kFieldY[field]);
    std::string& name = *names[field];
    ytClearScreenXy(kFieldX, y, kFieldX + kFieldCells - 1, y, ui.white,
                    PlainStyle() ? ui.gray : ui.black, ' ');
    int end = IPString(kFieldX, y, ui.white, ui.black, kNameMax, name, kEndKeys);
    // In the first field only Esc finishes; Enter and Down lead to the second, and Up stays. In
    // the second, Up goes back and the other end keys finish.
    bool done = end == key::Esc || (field == 1 && end != key::Up);
    if (done) {
      ytCloseWindow();
      return end != key::Esc;
    }
    // Repaints the field that is left in the window's own colours, so that only the one being
    // edited stands out.
    ytClearScreenXy(kFieldX, y, kFieldX + kFieldCells - 1, y, ui.black, ui.gray, ' ');
    ytOutString(kFieldX, y, ui.black, ui.gray, name);
    field = end == key::Up ? 0 : 1;
  }
}

}  // namespace kb
