// The band question of a new set and of an image that names no model, and
// the model name on the menu bar.
#pragma once

namespace kb {

// The band window; false when the user left it with Esc. Sets MODEL and
// shows its name on the menu bar.
bool SelectBand();
// Before an image is read: when entry 0x000 holds no model, the band window
// of a new set, whose band then names the model.
void AskForBandIfNoModel();
// The model name of the decoded set on the menu bar.
void ShowModelName();

}  // namespace kb
