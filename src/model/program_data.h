// The programming set, the radio image and the editor state that the Parts
// share. One instance, `data`, lives for the whole run; assigning
// ProgramData{} puts everything back to its program-load values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tones.h"

namespace kb {

// The frequency text of no frequency.
constexpr std::string_view kEmptyFreqText = "___.____";

// One channel record. Texts hold what the DOS program kept in fixed arrays.
struct data_buffer {
  std::string RxFStr;  // "148.0125", "___.____" for no frequency
  int RxTKind = 0;     // 0 none, 1 CTCSS, 2 DCS, 3 external
  int RxTRvs = 0;      // 1: inverted DCS
  int RxTNo = 0;
  std::string RxTStr;  // 11-character tone text
  std::string TxFStr;
  int TxTKind = 0;
  int TxTRvs = 0;
  int TxTNo = 0;
  std::string TxTStr;
  int TxInhibit = 0;  // 1 = transmission allowed
  int RxInhibit = 0;
  int ScanFDs = 0;
  int PenaltyTimer = 0;
  int BCL = 0;
  int BCLO = 0;
  int RefFreq = 0;  // 1 = 12.5 kHz, 0 = 25 kHz
  bool operator==(const data_buffer&) const = default;
};

// The empty channel of a new set (ref_freq 0) and of a channel reset after a
// read (ref_freq 1): no frequencies, no tones, scan membership on.
inline data_buffer EmptyChannel(int ref_freq) {
  data_buffer ch;
  ch.RxFStr = kEmptyFreqText;
  ch.RxTStr = kToneTextNone;
  ch.TxFStr = kEmptyFreqText;
  ch.TxTStr = kToneTextNone;
  ch.ScanFDs = 1;
  ch.RefFreq = ref_freq;
  return ch;
}

constexpr int kChannelSlots = 100;  // records 0..98 are channels 1..99; 99 is spare
constexpr int kImageSize = 1024;

// One image entry: two characters (hex, decimal or nibble text).
using EepEntry = std::array<char, 2>;

struct CursorPos {
  std::uint8_t B1 = 0;  // column
  std::uint8_t B2 = 0;  // row
};

// The radio image: one entry per byte of the radio's programming memory.
using Image = std::array<EepEntry, kImageSize>;

constexpr Image BlankImage() {
  Image image{};
  for (auto& e : image) e = {'0', '0'};
  return image;
}

// MODEL: the band of a set.
constexpr char kVhf = 1;  // KB300V, 148-175 MHz
constexpr char kUhf = 2;  // KB300U, 450-470 MHz

// JFlag: what has the keyboard.
constexpr unsigned kGridHasKeys = 1;
constexpr unsigned kMenuHasKeys = 2;

// InFlag: the grid's current column.
constexpr unsigned kRxFreqColumn = 1;
constexpr unsigned kRxToneColumn = 2;
constexpr unsigned kTxFreqColumn = 3;
constexpr unsigned kTxToneColumn = 4;

struct ProgramData {
  // The channel table.
  std::array<data_buffer, kChannelSlots> ChBuf{};

  // Radio-wide options.
  std::uint8_t PSavEd = 0;
  std::uint8_t PSavTim = 0;
  std::uint8_t TOTTime = 0;
  std::uint8_t BeepEd = 0;
  std::uint8_t ScanEd = 0;
  std::uint8_t ScanWTime = 0;
  std::uint8_t ScanDTime = 0;
  std::uint8_t PScanEd = 0;
  std::uint8_t PriSTime = 0;
  std::uint8_t EEpSize = 1;

  // Band and size.
  char MODEL = kVhf;
  int MaxChNo = 99;

  // Texts of the set.
  std::string SerNo;      // six digits
  std::string PriChStr;   // "01".."99"
  std::string HomeChStr;  // "01".."99"
  std::uint8_t HomeChEd = 0;
  std::string LastChStr;

  // The radio image.
  Image eepdata = BlankImage();
  // The image of the set when it was last saved, read or made new.
  Image KeptImage = BlankImage();

  // Editor state.
  unsigned JFlag = 0;
  unsigned InFlag = kRxFreqColumn;
  int WorkCh = 0;
  int JobX = 20;
  int JobY = 6;
  int InFLen = 0;
  std::string RxFBuf;
  std::string TxFBuf;
  CursorPos oldc;
  int ComPort = 1;
  std::string CurFName;  // full DOS path of the current file, any length
  int rxtrvs = 0;
  int txtrvs = 0;
  std::uint8_t SChEnd = 0;
  int UCur = 4;  // the summary's bar row, 4 to 13
};

inline ProgramData data;

// A channel number 0..99 as the set's texts and the screens write it: "05".
inline std::string TwoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// The grid's current field holds a frequency (receive or transmit), not a tone.
inline bool InFreqField() { return data.InFlag == kRxFreqColumn || data.InFlag == kTxFreqColumn; }

}  // namespace kb
