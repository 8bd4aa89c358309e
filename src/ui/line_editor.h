// The line editor: edits one text field in place, ending on a caller-given key.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "ui/screen.h"

namespace kb {

// Full key code of an extended key whose 0 byte has just been read.
int ExtendKey();
// 1 when ekey is in endkey (a list ended by 0), else 0.
char END_Check(int ekey, std::span<const int> endkey);
int GetInsertState();  // 0x80 when insert is on, else 0

// Edits buf (at most leng characters) at (x, y); returns the end key.
// key is a list of end-key codes ended by a 0 entry.
int IPString(uchar x, uchar y, uchar fcolor, uchar bcolor, int leng, std::string& buf,
             std::span<const int> key);

}  // namespace kb
