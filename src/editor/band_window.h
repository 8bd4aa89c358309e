// The band question of a new set and of an image that names no model, and
// the model name on the menu bar.
#pragma once

#include <string>

#include "model/image_codec.h"

namespace kb {

// The band window; false when the user left it with Esc. Sets MODEL and
// shows its name on the menu bar.
bool SelectBand();
// The model name of the decoded set on the menu bar.
void ShowModelName();
// The editor's part in decoding an image: for an image that names no model,
// the band window of a new set named in dir; then the model's name.
DecodeScreen BandQuestion(std::string dir);

}  // namespace kb
