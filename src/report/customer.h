// The customer window: the customer and printed-by names asked for before
// every print.
#pragma once

#include <string>

namespace kb {

constexpr int kNameMax = 20;  // characters of each name

// Closes the open pull-down menu and draws the customer window, which stays
// open.
void CusToMer();

// Opens the customer window and edits both names, which start empty. Enter
// or Down in the printed-by field closes the window and gives true; Esc in
// either field closes it and gives false.
bool AskCustomerInfo(std::string& customer, std::string& printed_by);

}  // namespace kb
