#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "model/program_data.h"
#include "model/tones.h"

namespace kb {
namespace {

int HexValue(const EepEntry& e) { return EntryValue(Encoding::Hex, e); }

// Sets value from a nibble character "0".."max digit"; other characters
// leave it as it was.
void ReadDigit(char c, int max, std::uint8_t& value) {
  int v = c - '0';
  if (v >= 0 && v <= max) value = static_cast<std::uint8_t>(v);
}

// The six serial characters replace the first six of SerNo.
void DecodeSerial(ProgramData& set) {
  const auto& e = set.eepdata;
  std::string serial(6, '0');
  for (std::size_t i = 0; i < 6; ++i) serial[i] = e[kEepSerial + i / 2][i % 2];
  if (set.SerNo.size() > serial.size()) serial += set.SerNo.substr(serial.size());
  set.SerNo = serial.substr(0, serial.find('\0'));
}

void DecodeOptions(ProgramData& set) {
  const auto& e = set.eepdata;
  set.PriChStr = EntryString(e[kEepPriCh]);
  set.HomeChStr = EntryString(e[kEepHomeCh]);
  set.HomeChEd = EntryValue(Encoding::Decimal, e[kEepHomeCh]) != 0 ? 1 : 0;
  ReadDigit(e[kEepScanTimes][0], 4, set.ScanWTime);
  ReadDigit(e[kEepScanTimes][1], 4, set.ScanDTime);
  ReadDigit(e[kEepPriTimeTot][0], 4, set.PriSTime);
  ReadDigit(e[kEepPriTimeTot][1], 15, set.TOTTime);
  ReadDigit(e[kEepPowerSave][1], 4, set.PSavTim);
}

// The option flags, and the band: bit 0 decides it, whatever entry 0x000 says.
void DecodeFlags(ProgramData& set) {
  unsigned flags = static_cast<unsigned>(HexValue(set.eepdata[kEepFlags]));
  for (const OptionFlag& f : kOptionFlags) set.*f.field = (flags & f.mask) != 0 ? 1 : 0;
  set.EEpSize = 1;
  set.MaxChNo = 99;
  set.MODEL = (flags & kUhfFlag) != 0 ? kUhf : kVhf;
}

void DecodeTone(ProgramData& set, unsigned char side, int k, const EepEntry& entry) {
  Tone tone = ToneFromCode(HexValue(entry));
  data_buffer& ch = set.ChBuf[k];
  (side == 0 ? ch.RxTKind : ch.TxTKind) = tone.kind;
  (side == 0 ? ch.RxTRvs : ch.TxTRvs) = 0;
  GetTonStr(side, k, tone.number, set);
}

char HundredHzDigit(char khz) { return khz == '2' || khz == '7' ? '5' : '0'; }

// A digit place that holds no digit: "_" in a file, "?" (0x3F) from a radio.
bool EmptyPlace(char c) { return c == '_' || c == '?'; }

// f: the five frequency entries of a record.
void DecodeFrequencies(char model, data_buffer& ch, const EepEntry* f) {
  char mhz100 = model == kVhf ? '1' : '4';
  ch.RxFStr = {mhz100, f[0][0], f[0][1], '.', f[1][0], f[1][1], f[2][0], HundredHzDigit(f[2][0])};
  // A receive-only channel stores no transmit digits; it reads back as the
  // empty frequency rather than as a text that no check would pass.
  std::array<char, 5> tx_places{f[2][1], f[3][0], f[3][1], f[4][0], f[4][1]};
  if (std::all_of(tx_places.begin(), tx_places.end(), EmptyPlace)) {
    ch.TxFStr = kEmptyFreqText;
  } else {
    ch.TxFStr = {mhz100, f[2][1], f[3][0], '.', f[3][1], f[4][0], f[4][1], HundredHzDigit(f[4][1])};
  }
}

void DecodeRecord(ProgramData& set, int k) {
  data_buffer& ch = set.ChBuf[k];
  const EepEntry* r = &set.eepdata[EepRecord(k)];
  unsigned flags = static_cast<unsigned>(HexValue(r[kEepRecFlags]));
  for (const ChannelFlag& f : kChannelFlags) ch.*f.field = (flags & f.mask) != 0 ? 1 : 0;
  DecodeTone(set, 0, k, r[kEepRecRxTone]);
  DecodeTone(set, 1, k, r[kEepRecTxTone]);
  DecodeFrequencies(set.MODEL, ch, r + kEepRecFreqs);
}

}  // namespace

void DecodeImage(ProgramData& set) {
  DecodeSerial(set);
  DecodeOptions(set);
  DecodeFlags(set);
  int last = std::min(set.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k <= last; ++k) DecodeRecord(set, k);
}

void ConEepPara(const DecodeScreen& screen) {
  auto& model = data.eepdata[kEepModel];
  if (model == EepEntry{'0', '0'}) {
    screen.ask_band();
    model = data.MODEL == kUhf ? EepEntry{'2', '0'} : EepEntry{'1', '0'};
  }
  DecodeImage();
  screen.show_model();
}

}  // namespace kb
