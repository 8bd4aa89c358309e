#include "platform/key_decoder.h"

#include <array>

#include "platform/cp437.h"
#include "platform/keycodes.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

namespace kb::platform {
namespace {

struct CursesRow {
  int curses;
  int code;
};

// Shifted cursor keys read as the plain ones, as the PC's BIOS gives them.
constexpr std::array<CursesRow, 34> kCursesKeys{{
    {KEY_BTAB, key::ShiftTab},   {KEY_BACKSPACE, key::Backspace}, {KEY_ENTER, key::Enter},
    {KEY_HOME, key::Home},       {KEY_UP, key::Up},               {KEY_PPAGE, key::PgUp},
    {KEY_LEFT, key::Left},       {KEY_RIGHT, key::Right},         {KEY_END, key::End},
    {KEY_DOWN, key::Down},       {KEY_NPAGE, key::PgDn},          {KEY_IC, key::Ins},
    {KEY_DC, key::Del},          {KEY_A1, key::Home},             {KEY_A3, key::PgUp},
    {KEY_B2, 0x4C00},            {KEY_C1, key::End},              {KEY_C3, key::PgDn},
    {KEY_BEG, 0x4C00},           {KEY_SHOME, key::Home},          {KEY_SR, key::Up},
    {KEY_SPREVIOUS, key::PgUp},  {KEY_SLEFT, key::Left},          {KEY_SRIGHT, key::Right},
    {KEY_SEND, key::End},        {KEY_SF, key::Down},             {KEY_SNEXT, key::PgDn},
    {KEY_SIC, key::Ins},         {KEY_SDC, key::Del},             {KEY_FIND, key::Home},
    {KEY_SELECT, key::End},      {KEY_PREVIOUS, key::PgUp},       {KEY_NEXT, key::PgDn},
    {KEY_LL, key::End},
}};

// Function keys in the numbering of xterm-like descriptions: F1-F12, then
// the same twelve with Shift (F13-F24), Ctrl (F25-F36), Ctrl+Shift (F37-F48)
// and Alt (F49-F60). BIOS scan codes of F1-F10 and F11-F12 by modifier:
struct FunctionRow {
  int f1, f11;
};
constexpr std::array<FunctionRow, 5> kFunctionKeys{{
    {0x3B, 0x85},  // plain
    {0x54, 0x87},  // Shift
    {0x5E, 0x89},  // Ctrl
    {0x5E, 0x89},  // Ctrl+Shift reads as Ctrl
    {0x68, 0x8B},  // Alt
}};

int FunctionKey(int n) {
  if (n < 1 || n > 60) return 0;
  const FunctionRow& row = kFunctionKeys[(n - 1) / 12];
  int i = (n - 1) % 12;
  return (i < 10 ? row.f1 + i : row.f11 + i - 10) << 8;
}

// Cursor and editing keys by terminfo base name: plain, Ctrl and Alt codes.
struct NamedKey {
  std::string_view base;
  int plain, ctrl, alt;
};
constexpr std::array<NamedKey, 10> kNamedKeys{{
    {"kUP", key::Up, key::CtrlUp, 0x9800},
    {"kDN", key::Down, key::CtrlDown, 0xA000},
    {"kLFT", key::Left, key::CtrlLeft, 0x9B00},
    {"kRIT", key::Right, key::CtrlRight, 0x9D00},
    {"kHOM", key::Home, key::CtrlHome, 0x9700},
    {"kEND", key::End, key::CtrlEnd, 0x9F00},
    {"kPRV", key::PgUp, key::CtrlPgUp, 0x9900},
    {"kNXT", key::PgDn, key::CtrlPgDn, 0xA100},
    {"kIC", key::Ins, 0x9200, 0xA200},
    {"kDC", key::Del, 0x9300, 0xA300},
}};

constexpr std::array<std::string_view, 70> kExtendedNames{{
#define KB_NAMES(b) b, b "2", b "3", b "4", b "5", b "6", b "7"
    KB_NAMES("kUP"), KB_NAMES("kDN"), KB_NAMES("kLFT"), KB_NAMES("kRIT"), KB_NAMES("kHOM"),
    KB_NAMES("kEND"), KB_NAMES("kPRV"), KB_NAMES("kNXT"), KB_NAMES("kIC"), KB_NAMES("kDC"),
#undef KB_NAMES
}};

// Sequences of xterm, the VT220 family, rxvt and the Linux console.
constexpr std::array<KeySequence, 47> kFallbacks{{
    {"\033[1~", key::Home},      {"\033[4~", key::End},       {"\033[7~", key::Home},
    {"\033[8~", key::End},       {"\033[H", key::Home},       {"\033[F", key::End},
    {"\033OH", key::Home},       {"\033OF", key::End},        {"\033[2~", key::Ins},
    {"\033[3~", key::Del},       {"\033[5~", key::PgUp},      {"\033[6~", key::PgDn},
    {"\033[A", key::Up},         {"\033[B", key::Down},       {"\033[C", key::Right},
    {"\033[D", key::Left},       {"\033OA", key::Up},         {"\033OB", key::Down},
    {"\033OC", key::Right},      {"\033OD", key::Left},       {"\033[Z", key::ShiftTab},
    {"\033OP", key::F1},         {"\033OQ", key::F2},         {"\033OR", key::F3},
    {"\033OS", key::F4},         {"\033[11~", key::F1},       {"\033[12~", key::F2},
    {"\033[13~", key::F3},       {"\033[14~", key::F4},       {"\033[[A", key::F1},
    {"\033[[B", key::F2},        {"\033[[C", key::F3},        {"\033[[D", key::F4},
    {"\033[[E", key::F5},        {"\033[1;5A", key::CtrlUp},  {"\033[1;5B", key::CtrlDown},
    {"\033[1;5C", key::CtrlRight}, {"\033[1;5D", key::CtrlLeft}, {"\033[1;5H", key::CtrlHome},
    {"\033[1;5F", key::CtrlEnd}, {"\033[5;5~", key::CtrlPgUp}, {"\033[6;5~", key::CtrlPgDn},
    {"\033Oa", key::CtrlUp},     {"\033Ob", key::CtrlDown},   {"\033Oc", key::CtrlRight},
    {"\033Od", key::CtrlLeft},   {"\033[7^", key::CtrlHome},
}};

}  // namespace

int DecodeCursesKey(int curses_key) {
  if (curses_key > KEY_F0 && curses_key <= KEY_F(60)) return FunctionKey(curses_key - KEY_F0);
  for (const CursesRow& row : kCursesKeys) {
    if (row.curses == curses_key) return row.code;
  }
  return 0;
}

int DecodeKeyName(std::string_view name) {
  int modifier = 1;
  if (!name.empty() && name.back() >= '2' && name.back() <= '8') {
    modifier = name.back() - '0';
    name.remove_suffix(1);
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.base != name) continue;
    int bits = modifier - 1;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
    if (bits & 4) return k.ctrl;
    if (bits & 2) return k.alt;
    return k.plain;
  }
  return 0;
}

int DecodeChar(char32_t ch) {
  switch (ch) {
    case 0: return 0x0300;  // Ctrl+2 (Ctrl+@)
    case 8:
    case 127: return key::Backspace;
    case 28: return 0x2B1C;  // Ctrl+Backslash
    case 29: return 0x1B1D;  // Ctrl+]
    case 30: return 0x071E;  // Ctrl+6
    case 31: return 0x0C1F;  // Ctrl+-
    default: break;
  }
  if (ch < 127) return CharKey(static_cast<unsigned char>(ch));
  int byte = UnicodeToCp437(ch);
  return byte >= 0x80 ? byte : 0;
}

int DecodeAltChar(char32_t ch) {
  if (ch >= '1' && ch <= '9') return (0x78 + static_cast<int>(ch - '1')) << 8;
  switch (ch) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case 8:
    case 127: return 0x0E00;
    case 13: return 0x1C00;
    case 9: return 0xA500;
    default: break;
  }
  // Letters, and the punctuation keys that have an Alt code of their own.
  if (ch <= ' ' || ch >= 127) return 0;
  char c = static_cast<char>(ch);
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter && std::string_view("[];'`\\,./").find(c) == std::string_view::npos) return 0;
  return ScanCodeOf(static_cast<unsigned char>(c)) << 8;
}

std::span<const KeySequence> FallbackSequences() { return kFallbacks; }

std::span<const std::string_view> ExtendedKeyNames() { return kExtendedNames; }

}  // namespace kb::platform
