// Drives: letters mapped to host directories, the current drive and a
// current directory for each drive, and DOS path texts resolved to host paths.
#pragma once

#include <string>

namespace kb {

// The current directory of the current drive as a DOS text ("C:\", "C:\WORK").
std::string GetCurDirText();

}  // namespace kb
