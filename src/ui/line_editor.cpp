/*
 * Edits a text field directly in the caller's string, redrawing it after each change. IPString
 * reads keys in a loop until one matches the caller's list of end keys; other extended keys go to
 * ExtendedKeyEdit and characters to TypeCharacter, both working on a shared Field. Changes made
 * before the end key stay in the string, whichever key it is.
 */
#include "ui/line_editor.h"

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/message.h"

namespace kb {
namespace {

// Scan codes whose keys ExtendKey turns into full codes.
bool KnownScan(int scan) {
  switch (scan) {
    case 0x0F:
    case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D:
    case 0x4F: case 0x50: case 0x51: case 0x52: case 0x53:
    case 0x84: case 0x8D: case 0x91:
      return true;
    default:
      return (scan >= 0x3B && scan <= 0x44) || (scan >= 0x73 && scan <= 0x77);
  }
}

// The field on screen: its text redrawn, with an extra blank when a
// character was removed, and the cursor at the edit position.
struct Field {
  uchar x, y, fcolor, bcolor;
  std::string& buf;
  int pos = 0;

  void Show(bool erase_last) {
    ytOutString(x, y, fcolor, bcolor, buf);
    if (erase_last) ytOutString(x + static_cast<int>(buf.size()), y, fcolor, bcolor, " ");
    ytSetCurXy(static_cast<uchar>(x + pos), y);
  }
};

void ExtendedKeyEdit(Field& f, int code, int leng, int& ins_flag) {
  int len = static_cast<int>(f.buf.size());
  switch (code) {
    case key::Left:
      if (f.pos > 0) --f.pos; else WarningSound();
      break;
    case key::Right:
      // A text handed in longer than the field is walked only up to the field's end.
      if (f.pos < len && f.pos <= leng - 1) ++f.pos; else WarningSound();
      break;
    case key::Home:
      f.pos = 0;
      break;
    case key::End:
      f.pos = len;
      break;
    case key::Del:
      if (f.pos < len) {
        f.buf.erase(static_cast<size_t>(f.pos), 1);
        f.Show(true);
        // Show has already placed the cursor; the other keys get theirs at the end of the
        // function.
        return;
      }
      WarningSound();
      break;
    case key::Ins:
      ins_flag = GetInsertState();
      break;
    default:
      break;
  }
  ytSetCurXy(static_cast<uchar>(f.x + f.pos), f.y);
}

void TypeCharacter(Field& f, char ch, int leng, bool insert) {
  int len = static_cast<int>(f.buf.size());
  // Inserting is limited by the text's length, overwriting by the cursor's position. With leng 5
  // and five characters, at position 2 an insert is refused but an overwrite replaces the third
  // character.
  if (insert ? len >= leng : f.pos > leng - 1) {
    WarningSound();
    return;
  }
  // At the end of the text there is nothing to overwrite, so the character is appended in either
  // mode.
  if (insert || f.pos == len) {
    f.buf.insert(f.buf.begin() + f.pos, ch);
  } else {
    f.buf[static_cast<size_t>(f.pos)] = ch;
  }
  ++f.pos;
  f.Show(false);
}

}  // namespace

int ExtendKey() {
  int scan = platform::ReadChar();
  // Known keys become the scan code in the high byte: 0x4B gives 0x4B00. Others come back as a
  // signed byte, so 0x90 gives -112.
  if (KnownScan(scan)) return scan * 256;
  return static_cast<signed char>(scan);
}

char END_Check(int ekey, std::span<const int> endkey) {
  for (int k : endkey) {
    if (k == 0) break;
    if (k == ekey) return 1;
  }
  return 0;
}

int GetInsertState() { return platform::InsertOn() ? 0x80 : 0; }

int IPString(uchar x, uchar y, uchar fcolor, uchar bcolor, int leng, std::string& buf,
             std::span<const int> key) {
  int ins_flag = GetInsertState();
  Field f{x, y, fcolor, bcolor, buf};
  f.Show(false);
  for (;;) {
    int ch = platform::ReadChar();
    if (ch == 0) {
      int code = ExtendKey();
      // End keys are tested before editing, so a caller can list an arrow or Del to leave the
      // field with it.
      if (END_Check(code, key)) return code;
      ExtendedKeyEdit(f, code, leng, ins_flag);
      continue;
    }
    switch (ch) {
      case 27:
      case 9:
      case 13: {
        int code = ch == 27 ? key::Esc : ch == 9 ? key::Tab : key::Enter;
        // When not listed as an end key, Esc, Tab and Enter are ignored rather than typed.
        if (END_Check(code, key)) return code;
        break;
      }
      case 8:
        if (f.pos > 0) {
          --f.pos;
          f.buf.erase(static_cast<size_t>(f.pos), 1);
          f.Show(true);
        }
        break;
      case ' ':
        // Space ends the edit only if the caller lists it; otherwise it is an ordinary character.
        if (END_Check(key::Space, key)) return key::Space;
        TypeCharacter(f, ' ', leng, ins_flag != 0);
        break;
      default:
        TypeCharacter(f, static_cast<char>(ch), leng, ins_flag != 0);
        break;
    }
  }
}

}  // namespace kb
