// The channel grid: one key per InputData call, and its row and mark drawing.
#pragma once

namespace kb {

void InputData(int key);
void ShowChNo(unsigned char y, unsigned char sch, unsigned char ech);
void MarkJobCh();
void RecvJobCh();
void MarkJobRng();
void RecvJobRng();

}  // namespace kb
