// The texts of channel fields in the exchange formats, and their checks.
// Every check is the one the grid applies to a typed value; the words of a
// refusal say what is wrong with the value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/program_data.h"
#include "model/tones.h"

namespace kb::exchange {

// A value read from a text, or what is wrong with the text.
template <class T>
struct Checked {
  T value{};
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// A frequency in MHz as a decimal text ("150.125", "150.1250") in hertz;
// nullopt when the text is not a plain decimal number or not whole hertz.
std::optional<std::int64_t> ParseMhz(std::string_view text);

// A frequency in hertz as the grid's text, checked as the grid checks a
// typed frequency: whole 100 Hz, band limits of model (a set's MODEL),
// channel raster.
Checked<std::string> GridFreqFromHz(std::int64_t hz, char model);
// A frequency field: "" for none, else MHz as ParseMhz reads it, checked as
// GridFreqFromHz.
Checked<std::string> ParseFreqField(std::string_view text, char model);

// Tone texts: "None", "67.0", "D023N", "D023I", "Ext".
std::string ToneField(int kind, int inverted, int number);
// What the tone picker stores for the tone a text names ("" is None too;
// letters in either case; "67" and "67.00" name 67.0).
Checked<ToneChoice> ParseToneField(std::string_view text);
// The CTCSS tone of a frequency in Hz as a text ("88.5"), DCS code digits.
Checked<ToneChoice> CtcssTone(std::string_view hz);
Checked<ToneChoice> DcsTone(std::string_view code, bool inverted);

// "On" or "Off".
std::string_view OnOffField(bool on);
Checked<bool> ParseOnOffField(std::string_view text);

// Channel spacing: "12.5" (RefFreq 1) or "25" (RefFreq 0).
std::string_view SpacingField(int ref_freq);
Checked<int> ParseSpacingField(std::string_view text);

// A channel number 1..99 (leading zeros allowed).
Checked<int> ParseChannelField(std::string_view text);

// The band a frequency field lies in (kVhf or kUhf), nullopt when neither.
std::optional<char> BandOfFreq(std::string_view text);

// The text in double quotes, as the problems quote a value: made visible
// and cut to the room of a value.
std::string Quoted(std::string_view text);

// Leading and trailing blanks removed.
std::string_view Trimmed(std::string_view text);
// The same letters, in either case.
bool SameLetters(std::string_view a, std::string_view b);
// The text, blanks around it aside, is the word in either case.
bool SameWord(std::string_view text, std::string_view word);

// Power saving times in ms by PSavTim, 0 meaning off.
inline constexpr std::array<int, 5> kPowerSaveMs{0, 300, 600, 900, 1200};

// The number a two-digit channel text stands for in the image ("05" is 5);
// 0 for none.
int ChannelNumber(const std::string& text);

}  // namespace kb::exchange
