// Whether the set holds changes that are not saved: its image now against
// its image when it was last saved, read (from a file or a radio) or made
// new. The image is what a file or a radio gets, so a change undone, or one
// that no file carries, is no change.
#pragma once

#include "model/program_data.h"

namespace kb {

// The set as it stands has just been saved, read or made new.
void NoteSetKept(ProgramData& set = data);
// True when saving the set now would store something else than was kept.
bool SetChangedSinceKept(const ProgramData& set = data);

}  // namespace kb
