// Programming files (.RPD): writer and reader.
#pragma once

#include <string>

namespace kb {

// Alt+S and File Save: writes the set to CurFName.
void SaveFile();

}  // namespace kb
