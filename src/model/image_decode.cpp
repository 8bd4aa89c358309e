#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "model/image_codec.h"
#include "model/image_text.h"
#include "model/new_file.h"
#include "model/program_data.h"
#include "model/tones.h"
#include "ui/screen.h"

namespace kb {
namespace {

using image_text::DecimalValue;
using image_text::HexValue;
using image_text::Text;

// Sets value from a nibble character "0".."max digit"; other characters
// leave it as it was.
void ReadDigit(char c, int max, std::uint8_t& value) {
  int v = c - '0';
  if (v >= 0 && v <= max) value = static_cast<std::uint8_t>(v);
}

void AskForBandIfNoModel() {
  auto& model = data.eepdata[kEepModel];
  if (model != EepEntry{'0', '0'}) return;
  NewFile(0);
  model = data.MODEL == 2 ? EepEntry{'2', '0'} : EepEntry{'1', '0'};
}

// The six serial characters replace the first six of SerNo.
void DecodeSerial() {
  const auto& e = data.eepdata;
  std::string serial;
  for (int i = 0; i < 3; ++i) serial.append(e[kEepSerial + i].begin(), e[kEepSerial + i].end());
  if (data.SerNo.size() > serial.size()) serial += data.SerNo.substr(serial.size());
  data.SerNo = serial.substr(0, serial.find('\0'));
}

void DecodeOptions() {
  const auto& e = data.eepdata;
  data.PriChStr = Text(e[kEepPriCh]);
  data.HomeChStr = Text(e[kEepHomeCh]);
  data.HomeChEd = DecimalValue(e[kEepHomeCh]) != 0 ? 1 : 0;
  ReadDigit(e[kEepScanTimes][0], 4, data.ScanWTime);
  ReadDigit(e[kEepScanTimes][1], 4, data.ScanDTime);
  ReadDigit(e[kEepPriTimeTot][0], 4, data.PriSTime);
  ReadDigit(e[kEepPriTimeTot][1], 15, data.TOTTime);
  ReadDigit(e[kEepPowerSave][1], 4, data.PSavTim);
}

// The option flags, and the band: bit 0 decides it, whatever entry 0x000 says.
void DecodeFlags() {
  int flags = HexValue(data.eepdata[kEepFlags]);
  data.ScanEd = (flags >> 7) & 1;
  data.PScanEd = (flags >> 6) & 1;
  data.BeepEd = (flags >> 5) & 1;
  data.PSavEd = (flags >> 2) & 1;
  data.EEpSize = 1;
  data.MaxChNo = 99;
  data.MODEL = (flags & 1) != 0 ? 2 : 1;
}

void ShowModelName() {
  if (data.MODEL == 1) {
    ytOutString(74, 1, ui.blue, ui.gray, "KB300V");
  } else {
    ytOutString(74, 1, ui.red, ui.gray, "KB300U");
  }
}

void DecodeTone(unsigned char side, int k, const EepEntry& entry) {
  Tone tone = ToneFromCode(HexValue(entry));
  data_buffer& ch = data.ChBuf[k];
  (side == 0 ? ch.RxTKind : ch.TxTKind) = tone.kind;
  (side == 0 ? ch.RxTRvs : ch.TxTRvs) = 0;
  GetTonStr(side, k, tone.number);
}

char HundredHzDigit(char khz) { return khz == '2' || khz == '7' ? '5' : '0'; }

// A digit place that holds no digit: "_" in a file, "?" (0x3F) from a radio.
bool EmptyPlace(char c) { return c == '_' || c == '?'; }

void DecodeFrequencies(data_buffer& ch, const EepEntry* r) {
  char mhz100 = data.MODEL == 1 ? '1' : '4';
  ch.RxFStr = {mhz100, r[3][0], r[3][1], '.', r[4][0], r[4][1], r[5][0], HundredHzDigit(r[5][0])};
  // A receive-only channel stores no transmit digits; it reads back as the
  // empty frequency rather than as a text that no check would pass.
  std::array<char, 5> tx_places{r[5][1], r[6][0], r[6][1], r[7][0], r[7][1]};
  if (std::all_of(tx_places.begin(), tx_places.end(), EmptyPlace)) {
    ch.TxFStr = kEmptyFreqText;
  } else {
    ch.TxFStr = {mhz100, r[5][1], r[6][0], '.', r[6][1], r[7][0], r[7][1], HundredHzDigit(r[7][1])};
  }
}

void DecodeRecord(int k) {
  data_buffer& ch = data.ChBuf[k];
  const EepEntry* r = &data.eepdata[EepRecord(k)];
  int flags = HexValue(r[kEepRecFlags]);
  ch.RxInhibit = (flags >> 7) & 1;
  ch.TxInhibit = (flags >> 6) & 1;
  ch.PenaltyTimer = (flags >> 5) & 1;
  ch.ScanFDs = (flags >> 4) & 1;
  ch.BCLO = (flags >> 3) & 1;
  ch.BCL = (flags >> 2) & 1;
  ch.RefFreq = (flags >> 1) & 1;
  DecodeTone(0, k, r[kEepRecRxTone]);
  DecodeTone(1, k, r[kEepRecTxTone]);
  DecodeFrequencies(ch, r);
}

}  // namespace

void ConEepPara() {
  AskForBandIfNoModel();
  DecodeSerial();
  DecodeOptions();
  DecodeFlags();
  ShowModelName();
  int last = std::min(data.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k <= last; ++k) DecodeRecord(k);
}

}  // namespace kb
