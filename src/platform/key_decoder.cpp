#include "platform/key_decoder.h"

#include <array>
#include <optional>
#include <string>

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
constexpr std::array<std::string_view, 47> kFallbacks{{
    "\033[1~",   "\033[4~",   "\033[7~",   "\033[8~",   "\033[H",    "\033[F",
    "\033OH",    "\033OF",    "\033[2~",   "\033[3~",   "\033[5~",   "\033[6~",
    "\033[A",    "\033[B",    "\033[C",    "\033[D",    "\033OA",    "\033OB",
    "\033OC",    "\033OD",    "\033[Z",    "\033OP",    "\033OQ",    "\033OR",
    "\033OS",    "\033[11~",  "\033[12~",  "\033[13~",  "\033[14~",  "\033[[A",
    "\033[[B",   "\033[[C",   "\033[[D",   "\033[[E",   "\033[1;5A", "\033[1;5B",
    "\033[1;5C", "\033[1;5D", "\033[1;5H", "\033[1;5F", "\033[5;5~", "\033[6;5~",
    "\033Oa",    "\033Ob",    "\033Oc",    "\033Od",    "\033[7^",
}};

const NamedKey* FindNamed(std::string_view base) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.base == base) return &k;
  }
  return nullptr;
}

// The code of a named key with an xterm modifier (1 none; then 1 + the sum
// of 1 Shift, 2 Alt, 4 Ctrl). Shift adds nothing, Ctrl wins over Alt.
int NamedCode(std::string_view base, int modifier) {
  const NamedKey* k = FindNamed(base);
  if (k == nullptr) return 0;
  int bits = modifier > 0 ? modifier - 1 : 0;
  if (bits & 4) return k->ctrl;
  if (bits & 2) return k->alt;
  return k->plain;
}

// F1-F12 with an xterm modifier, in the F1-F60 numbering of FunctionKey.
int FunctionCode(int f, int modifier) {
  int bits = modifier > 0 ? modifier - 1 : 0;
  int row = (bits & 4) ? 2 : (bits & 2) ? 4 : (bits & 1) ? 1 : 0;
  return FunctionKey(f + 12 * row);
}

constexpr std::size_t kLongestSequence = 32;
constexpr int kKeypadFive = 0x4C00;

bool IsParameter(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The numbers of a parameter string such as "1;5" (an empty one is 0).
struct Parameters {
  std::array<int, 3> values{};
  int count = 0;
  int operator[](int i) const { return values[static_cast<std::size_t>(i)]; }
};
// nullopt for anything else (private markers, intermediates, more numbers
// than any key sends).
std::optional<Parameters> ParseParameters(std::u32string_view text) {
  Parameters p;
  if (text.empty()) return p;
  p.count = 1;
  for (char32_t c : text) {
    if (c == ';') {
      if (p.count == static_cast<int>(p.values.size())) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.values[static_cast<std::size_t>(p.count - 1)];
      if (v < 1000) v = v * 10 + static_cast<int>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// Esc [ n ~ (VT220; rxvt's Esc [ n ^ with Ctrl) by its number.
int TildeKey(int n, int modifier) {
  switch (n) {
    case 1: case 7: return NamedCode("kHOM", modifier);
    case 2: return NamedCode("kIC", modifier);
    case 3: return NamedCode("kDC", modifier);
    case 4: case 8: return NamedCode("kEND", modifier);
    case 5: return NamedCode("kPRV", modifier);
    case 6: return NamedCode("kNXT", modifier);
    default: break;
  }
  if (n >= 11 && n <= 15) return FunctionCode(n - 10, modifier);
  if (n >= 17 && n <= 21) return FunctionCode(n - 11, modifier);
  if (n == 23 || n == 24) return FunctionCode(n - 12, modifier);
  return 0;
}

// The keys that end in the same final character after CSI and SS3.
int CursorOrFunctionKey(char32_t final, int modifier) {
  switch (final) {
    case 'A': return NamedCode("kUP", modifier);
    case 'B': return NamedCode("kDN", modifier);
    case 'C': return NamedCode("kRIT", modifier);
    case 'D': return NamedCode("kLFT", modifier);
    case 'H': return NamedCode("kHOM", modifier);
    case 'F': return NamedCode("kEND", modifier);
    case 'E': return kKeypadFive;
    case 'P': case 'Q': case 'R': case 'S':
      return FunctionCode(static_cast<int>(final - 'P') + 1, modifier);
    default: return 0;
  }
}

int CsiKey(std::u32string_view parameters, char32_t final) {
  auto p = ParseParameters(parameters);
  if (!p) return 0;
  const Parameters& v = *p;
  int modifier = v.count >= 2 ? v[1] : 1;
  switch (final) {
    case 'Z': return key::ShiftTab;
    case 'a': return key::Up;  // rxvt: the cursor keys with Shift
    case 'b': return key::Down;
    case 'c': return key::Right;
    case 'd': return key::Left;
    case '~': return TildeKey(v[0], modifier);
    case '^': return TildeKey(v[0], 5);  // rxvt: with Ctrl
    case '@': return TildeKey(v[0], 6);  // rxvt: with Ctrl and Shift
    default: return CursorOrFunctionKey(final, modifier);
  }
}

// The keypad in application mode: Enter and the characters of its keys.
int KeypadKey(char32_t final) {
  if (final >= 'p' && final <= 'y') return CharKey(static_cast<unsigned char>('0' + (final - 'p')));
  switch (final) {
    case 'M': return key::Enter;
    case 'X': return CharKey('=');
    case 'j': return CharKey('*');
    case 'k': return CharKey('+');
    case 'l': return CharKey(',');
    case 'm': return CharKey('-');
    case 'n': return CharKey('.');
    case 'o': return CharKey('/');
    default: return 0;
  }
}

// Esc O, with the modifier as its parameter in older xterms (Esc O 5 P).
int Ss3Key(std::u32string_view parameters, char32_t final) {
  auto p = ParseParameters(parameters);
  if (!p) return 0;
  int modifier = p->count > 0 ? (*p)[p->count - 1] : 1;
  switch (final) {
    case 'a': return key::CtrlUp;  // rxvt: the cursor keys with Ctrl
    case 'b': return key::CtrlDown;
    case 'c': return key::CtrlRight;
    case 'd': return key::CtrlLeft;
    default: break;
  }
  if (int code = CursorOrFunctionKey(final, modifier)) return code;
  return p->count == 0 ? KeypadKey(final) : 0;
}

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
int LinuxFunctionKey(char32_t final) {
  return final >= 'A' && final <= 'E' ? FunctionKey(static_cast<int>(final - 'A') + 1) : 0;
}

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
  return NamedCode(name, modifier);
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

std::optional<EscapeKey> DecodeEscape(std::u32string_view after, bool ended) {
  if (after.empty()) return ended ? std::optional<EscapeKey>({0, key::Esc}) : std::nullopt;
  const char32_t intro = after[0];
  if (intro != '[' && intro != 'O') {
    if (int alt = DecodeAltChar(intro)) return EscapeKey{1, alt};
    return EscapeKey{0, key::Esc};
  }
  // Esc [ or Esc O alone, or before a character that cannot go on with it:
  // Alt with that character's key.
  const EscapeKey alt_intro{1, DecodeAltChar(intro)};
  if (intro == '[' && after.size() > 1 && after[1] == '[') {
    if (after.size() == 2) return ended ? std::optional<EscapeKey>({2, 0}) : std::nullopt;
    if (!IsFinal(after[2])) return EscapeKey{2, 0};
    return EscapeKey{3, LinuxFunctionKey(after[2])};
  }
  std::size_t i = 1;
  while (i < after.size() && IsParameter(after[i])) ++i;
  if (intro == '[') {
    while (i < after.size() && IsIntermediate(after[i])) ++i;
  }
  if (i == after.size()) {
    if (!ended && i < kLongestSequence) return std::nullopt;
    return i == 1 ? alt_intro : EscapeKey{i, 0};
  }
  if (!IsFinal(after[i])) return i == 1 ? alt_intro : EscapeKey{i, 0};
  std::u32string_view parameters = after.substr(1, i - 1);
  int code = intro == '[' ? CsiKey(parameters, after[i]) : Ss3Key(parameters, after[i]);
  return EscapeKey{i + 1, code};
}

int DecodeSequence(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != '\033') return 0;
  std::u32string after;
  for (char c : bytes.substr(1)) after.push_back(static_cast<unsigned char>(c));
  auto k = DecodeEscape(after, true);
  return k && k->length == after.size() ? k->code : 0;
}

std::span<const std::string_view> FallbackSequences() { return kFallbacks; }

std::span<const std::string_view> ExtendedKeyNames() { return kExtendedNames; }

}  // namespace kb::platform
