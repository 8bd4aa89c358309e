#include "exchange/set_files.h"

#include <algorithm>
#include <array>

#include "exchange/channel_row.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/freq_rules.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "model/tones.h"
#include "model/new_set.h"

namespace kb::exchange {

ProgramData NewSet(char model) {
  ProgramData set;
  set.MODEL = model;
  MakeDefaultSet(GetCurDirText(), set);
  return set;
}

std::string_view ModelName(char model) { return model == kUhf ? "KB300U" : "KB300V"; }

bool LooksLikeProgramFile(std::string_view bytes) { return bytes.substr(0, kFileHeader.size()) == kFileHeader; }

namespace {

constexpr int kDcs172 = 27;  // list position of code 172

// The decoder reads a tone byte 0x86 as no tone, yet it is what the writer
// makes of code 172 inverted (its partner 036 is not in the list). Named so,
// the byte survives being exported and imported.
void DecodeKeepingInverted172(ProgramData& set) {
  DecodeImage(set);
  int last = std::min(set.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k <= last; ++k) {
    const EepEntry* r = &set.eepdata[static_cast<std::size_t>(EepRecord(k))];
    data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    int inverted172 = DcsNumber(kDcs172, true);
    auto keep = [&](const EepEntry& e, bool rx) {
      if (EntryValue(Encoding::Hex, e) != ToneCode(kToneDcs, inverted172)) return;
      SetTone(ch, rx, ChooseTone(kToneDcs, kDcs172, true));
    };
    keep(r[kEepRecRxTone], true);
    keep(r[kEepRecTxTone], false);
  }
}

}  // namespace

SetRead SetFromFileBytes(std::string_view bytes) {
  SetRead out;
  out.set = NewSet(kVhf);
  ProgramFileReader reader = ReaderForSet(out.set);
  FeedProgramFile(reader, bytes);
  out.fault = ProgramFileFault(reader);
  if (!out.fault.empty()) return out;
  TakeEntries(reader, out.set.eepdata);
  DecodeKeepingInverted172(out.set);
  return out;
}

std::string FileBytesOfSet(const ProgramData& set) {
  ProgramData copy = set;
  ConParaEep(copy);
  return FormatProgramFile(copy);
}

ProgramData AsStored(const ProgramData& set) {
  ProgramData copy = set;
  ConParaEep(copy);
  DecodeKeepingInverted172(copy);
  return copy;
}

std::string EnteredFreq(const std::string& stored) {
  if (ChkFreq(stored) == 1) return "";
  // The five places the image keeps: MHz tens and units, 100, 10 and 1 kHz.
  constexpr std::array<std::size_t, 5> kStored{1, 2, 4, 5, 6};
  bool none = stored.size() >= 8 && std::all_of(kStored.begin(), kStored.end(), [&](std::size_t i) {
    return stored[i] == '_' || stored[i] == '?';
  });
  return none || stored.empty() ? "" : stored;
}

bool ChannelInUse(const data_buffer& ch) { return !EnteredFreq(ch.RxFStr).empty() || !EnteredFreq(ch.TxFStr).empty(); }

}  // namespace kb::exchange
