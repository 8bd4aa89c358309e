/*
 * Encodes a copy of the set and keeps or compares the resulting image, leaving the set's own
 * eepdata untouched.
 */
#include "model/set_changes.h"

#include "model/image_codec.h"

namespace kb {
namespace {

Image ImageOf(const ProgramData& set) {
  ProgramData copy = set;
  ConParaEep(copy);
  return copy.eepdata;
}

}  // namespace

void NoteSetKept(ProgramData& set) { set.KeptImage = ImageOf(set); }

bool SetChangedSinceKept(const ProgramData& set) { return ImageOf(set) != set.KeptImage; }

}  // namespace kb
