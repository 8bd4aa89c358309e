// The status line on row 25 as the grid shows it.
#pragma once

namespace kb {

// The grid's status line: the prompt and the F7 and F8 hints.
void ShowComment();

}  // namespace kb
