// Names between the screen and the host. The screen's characters are code
// page 437 bytes; host names are UTF-8 (or any bytes but "/" and NUL). The
// program holds DOS paths with the host's names, so a file found is the file
// opened and saved; texts typed on the screen are turned into host text, and
// host text is turned into screen bytes only to be shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen_text.h"

namespace kb {

// Upper case as DOS has it: the ASCII letters and every letter of the code
// page whose capital the code page holds (é to É, ñ to Ñ); other characters
// stay.
std::string DosUpper(std::string_view screen);
// The same for host text; characters the code page lacks stay as they are.
std::string HostUpper(std::string_view host);

// How a DOS name (host text) stands for a host name: 0 not at all, 1 the same
// bytes, 2 the same letters without regard to case, 3 also with stand-ins for
// characters the code page lacks (as the user sees and types them back).
int NameMatch(std::string_view dos, std::string_view host);
// A DOS pattern (* any characters, ? one character) matched like NameMatch;
// "*.*" matches every name. Decoded once, for the many names of a directory.
struct DosPattern {
  explicit DosPattern(std::string_view pattern);
  bool Matches(std::string_view host) const;

  std::vector<char32_t> chars;
  bool every_name = false;
};

// A name shortened to width characters for a list column: the cut marked by
// "~", a short extension kept (verylongname.rpd becomes verylongna~.rpd).
std::string ShortName(std::string_view screen, std::size_t width);
// A path shortened to width characters from the left: the drive kept, the cut
// marked by "...\" (C:\...\DEEP\DIR\*.RPD).
std::string ShortPath(std::string_view screen, std::size_t width);

// The real text that an edited field stands for. The field showed `shown`
// for `real` (shortened, upper-cased, stand-ins): what the user left as it
// was, the whole text or the directory part up to its last "\", stands for
// the real text; the rest is taken as typed.
std::string FieldToHost(std::string_view edited, std::string_view shown, std::string_view real);

// A DOS path split as DOS splits it: drive ("C:"), directory (up to and with
// its last "\" or "/"), name and extension (from the last "."; "." and ".."
// belong to the directory), and whether the path holds * or ?.
struct DosPathParts {
  std::string drive, dir, name, ext;
  bool wildcards = false;
};
DosPathParts SplitDosPath(std::string_view path);

}  // namespace kb
