// The channel grid: one key per InputData call, and its row and mark drawing.
#pragma once

namespace kb {

void InputData(int key);
// The grid's refusal of a frequency it will not store: the warning tone, the
// message on the status line until a key, then the status line back.
void InvalidFrequency();
void ShowChNo(unsigned char y, unsigned char sch, unsigned char ech);
void MarkJobCh();
void RecvJobCh();
void MarkJobRng();
void RecvJobRng();
// When the current frequency cell shows text Enter never confirmed (typed
// digits, or the receive frequency offered on the transmit side), its buffer
// and the cell take the record's text again: whatever gets the keyboard next
// (a menu, a transfer, a save) sees on the screen what the set holds.
void ShowStoredCell();

// How every command ends: the grid's status line, the cursor on the current
// cell (HCURSOR in a frequency field, OFF in a tone field), the keyboard to
// the grid.
void EndCommand();

}  // namespace kb
