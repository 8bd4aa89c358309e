// The full-screen editor started from the command line, with a file open
// when one is named.
#pragma once

#include <optional>
#include <string>

namespace kb::cli {

// Checks the file before the screen starts (it must be readable and lie on
// a mapped drive, which the title line names it by), then runs the editor;
// it never returns unless the file is refused (kFileError, or kUsage when no
// drive holds it).
int RunEditor(const std::optional<std::string>& file);

}  // namespace kb::cli
