// Tone lists, DCS inversion pairing and tone texts.
//
// A channel side names its tone by a kind and a number:
//   kind 0 none (number 0), 1 CTCSS (1..50), 2 DCS (1..83 for a normal code,
//   the partner's number for an inverted one, 84 for 172 inverted), 3 external
//   (number 0).
// The radio image holds one byte per side (ToneCode / ToneFromCode).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kb {

struct ProgramData;

constexpr int kToneNone = 0;
constexpr int kToneCtcss = 1;
constexpr int kToneDcs = 2;
constexpr int kToneExternal = 3;

constexpr int kCtcssCount = 50;
constexpr int kDcsCount = 83;

// CTCSS tone n (1..50) is kCtcssText[n - 1], right-aligned in 5 characters.
inline constexpr std::array<std::string_view, kCtcssCount> kCtcssText{
    " 67.0", " 69.3", " 71.9", " 74.4", " 77.0", " 79.7", " 82.5", " 85.4", " 88.5", " 91.5",
    " 94.8", " 97.4", "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1",
};

// DCS number n (1..83) is kDcsText[n - 1]: two blanks and the octal code.
inline constexpr std::array<std::string_view, kDcsCount> kDcsText{
    "  023", "  025", "  026", "  031", "  032", "  043", "  047", "  051", "  054", "  065",
    "  071", "  072", "  073", "  074", "  114", "  115", "  116", "  125", "  131", "  132",
    "  134", "  143", "  152", "  155", "  156", "  162", "  165", "  172", "  174", "  205",
    "  223", "  226", "  243", "  244", "  245", "  251", "  261", "  263", "  265", "  271",
    "  306", "  311", "  315", "  331", "  343", "  346", "  351", "  364", "  365", "  371",
    "  411", "  412", "  413", "  423", "  431", "  432", "  445", "  464", "  465", "  466",
    "  503", "  506", "  516", "  532", "  546", "  565", "  606", "  612", "  624", "  627",
    "  631", "  632", "  654", "  662", "  664", "  703", "  712", "  723", "  731", "  732",
    "  734", "  743", "  754",
};

// Inversion pairing, in the order of kDcsText: entry i is 50 plus the DCS
// number of the code whose code word is the complement of code i's. Code 172's
// partner (036) is not in the list, so its entry is 134, one past the end.
inline constexpr std::array<unsigned char, kDcsCount> kDcsPair{
    57,  84,  108, 120, 58,  107, 51,  55,  103, 90,  91,  85,  112, 79,  127, 73,  133,
    99,  98,  115, 81,  102, 66,  129, 89,  111, 86,  134, 64,  88,  71,  101, 97,  52,
    62,  77,  130, 80,  75,  60,  61,  125, 104, 109, 114, 118, 83,  69,  68,  131, 82,
    72,  59,  93,  128, 113, 56,  53,  94,  124, 76,  63,  106, 95,  70,  126, 121, 96,
    122, 54,  117, 119, 132, 110, 92,  116, 65,  105, 74,  87,  100, 123, 67,
};
constexpr int kDcsPairBase = 50;

// The 11-character texts of the grid and the report.
constexpr std::string_view kToneTextNone = "     NO    ";
constexpr std::string_view kToneTextExternal = " EXTERNAL  ";
constexpr std::string_view kCtcssPrefix = "CTCSS ";  // then the 5-character list text
constexpr std::string_view kDcsPrefix = "DCS   ";    // then the 5-character list text

// DCS number stored for the code at list position pos (0..82): pos + 1 for a
// normal code, the partner's number (84 for 172) for an inverted one.
constexpr int DcsNumber(int pos, bool inverted) {
  return inverted ? kDcsPair[pos] - kDcsPairBase : pos + 1;
}

// Tone text of a kind and number: "     NO    ", "CTCSS  88.5", "DCS     023",
// " EXTERNAL  ". Empty when the kind is unknown or the number has no list
// entry (DCS 84 included): such a tone has no text of its own.
std::string ToneText(int kind, int number);

// The image byte of a tone: 0x00 none, the number for CTCSS, 0x32 + the
// number for DCS (0x86 for 172 inverted), 0xFF external; 0x00 for a number
// too large or negative for a byte.
constexpr int kDcsCodeBase = 0x32;
constexpr unsigned char kExternalCode = 0xFF;
unsigned char ToneCode(int kind, int number);

struct Tone {
  int kind = kToneNone;
  int number = 0;
};
// Reads an image byte back; bytes outside the defined ranges are no tone.
Tone ToneFromCode(int code);

// What the tone picker stores for a choice: kind, inversion flag, number and
// the 11-character text. pos is the position in the DCS (0..82) or CTCSS
// (0..49) list; inverted counts for DCS only, whose text carries "+" or "-"
// before the code.
struct ToneChoice {
  int kind = kToneNone;
  int inverted = 0;
  int number = 0;
  std::string text;
};
ToneChoice ChooseTone(int kind, int pos, bool inverted);

// Sets the side's tone number and rebuilds its tone text from its kind.
// txtflg 0: receive side, else transmit side. The caller sets the kind (and
// the inversion) first.
// Record curch of set, or of the program's set.
void GetTonStr(unsigned char txtflg, int curch, int toneno, ProgramData& set);
void GetTonStr(unsigned char txtflg, int curch, int toneno);

}  // namespace kb
