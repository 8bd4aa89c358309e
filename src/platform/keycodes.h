// 16-bit BIOS key codes (scan code high, character low), US layout.
#pragma once

namespace kb::key {

constexpr int Esc = 0x011B, Enter = 0x1C0D, Space = 0x3920, Tab = 0x0F09, ShiftTab = 0x0F00,
              Backspace = 0x0E08;
constexpr int F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000,
              F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr int Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00,
              End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
constexpr int CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500, CtrlPgDn = 0x7600,
              CtrlHome = 0x7700, CtrlPgUp = 0x8400, CtrlUp = 0x8D00, CtrlDown = 0x9100;
constexpr int AltF = 0x2100, AltY = 0x1500, AltP = 0x1900, AltC = 0x2E00, AltO = 0x1800,
              AltU = 0x1600, AltS = 0x1F00, AltX = 0x2D00;

}  // namespace kb::key

namespace kb::platform {

// Scan code of the key that types character c on a US keyboard (0 if none).
int ScanCodeOf(unsigned char c);
// The full code of a typed character: its key's scan code and the character.
inline int CharKey(unsigned char c) { return (ScanCodeOf(c) << 8) | c; }
// Alt+letter: the letter key's scan code, character 0.
inline int AltKey(unsigned char letter) { return ScanCodeOf(letter) << 8; }

}  // namespace kb::platform
