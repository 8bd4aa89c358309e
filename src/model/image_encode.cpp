#include <algorithm>
#include <string>
#include <string_view>

#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "model/program_data.h"
#include "model/tones.h"

namespace kb {
namespace {

constexpr int kHeaderEntries = 0xD0;

// The nibble character of a value in 0..max; "0" for anything outside.
char RangeDigit(int value, int max) { return value >= 0 && value <= max ? Digit(value) : '0'; }

EepEntry Hex(unsigned value) { return EntryText(Encoding::Hex, static_cast<std::uint8_t>(value)); }

// A text of width characters, right-aligned with leading "0"s when shorter, so
// that every entry keeps its two characters.
std::string ZeroPadded(std::string_view text, std::size_t width) {
  text = text.substr(0, text.find('\0'));
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), '0') + std::string(text);
}

EepEntry Pair(std::string_view two) { return {two[0], two[1]}; }

void EncodeHeader(ProgramData& set) {
  auto& e = set.eepdata;
  if (set.MODEL == kVhf) e[kEepModel] = {'1', '0'};
  if (set.MODEL == kUhf) e[kEepModel] = {'2', '0'};
  std::string serial = ZeroPadded(set.SerNo, 6);
  for (int i = 0; i < 3; ++i) e[kEepSerial + i] = {serial[2 * i], serial[2 * i + 1]};
  e[kEepConstant] = {'0', '1'};
  e[kEepPriCh] = Pair(ZeroPadded(set.PriChStr, 2));
  e[kEepHomeCh] = Pair(ZeroPadded(set.HomeChStr, 2));
  if (set.ScanEd == 1) e[kEepScanTimes] = {RangeDigit(set.ScanWTime, 4), RangeDigit(set.ScanDTime, 4)};
  e[kEepPriTimeTot] = {set.PScanEd == 1 ? RangeDigit(set.PriSTime, 4) : '0', RangeDigit(set.TOTTime, 15)};
  e[kEepPowerSave] = {'0', RangeDigit(set.PSavTim, 4)};
  unsigned flags = (set.EEpSize == 1 ? kEepSizeFlag : 0) | (set.MODEL == kUhf ? kUhfFlag : 0);
  for (const OptionFlag& f : kOptionFlags) flags |= set.*f.field == 1 ? f.mask : 0;
  e[kEepFlags] = Hex(flags);
}

// The frequency text as the image takes it: eight characters, or the empty
// frequency for a shorter text (the spare record of a set never read).
std::string_view FrequencyText(const std::string& s) {
  std::string_view text(s);
  text = text.substr(0, text.find('\0'));
  return text.size() < 8 ? kEmptyFreqText : text;
}

void EncodeRecord(ProgramData& set, int k) {
  const data_buffer& ch = set.ChBuf[k];
  EepEntry* r = &set.eepdata[EepRecord(k)];
  unsigned flags = 0;
  for (const ChannelFlag& f : kChannelFlags) flags |= ch.*f.field == 1 ? f.mask : 0;
  r[kEepRecFlags] = Hex(flags);
  r[kEepRecRxTone] = Hex(ToneCode(ch.RxTKind, ch.RxTNo));
  r[kEepRecTxTone] = Hex(ToneCode(ch.TxTKind, ch.TxTNo));
  std::string_view rx = FrequencyText(ch.RxFStr);
  std::string_view tx = FrequencyText(ch.TxFStr);
  EepEntry* f = r + kEepRecFreqs;
  f[0] = {rx[1], rx[2]};
  f[1] = {rx[4], rx[5]};
  f[2] = {rx[6], tx[1]};
  f[3] = {tx[2], tx[4]};
  f[4] = {tx[5], tx[6]};
}

}  // namespace

void ConParaEep(ProgramData& set) {
  std::fill_n(set.eepdata.begin(), kHeaderEntries, EepEntry{'0', '0'});
  EncodeHeader(set);
  int last = std::min(set.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k <= last; ++k) EncodeRecord(set, k);
}

}  // namespace kb
