// Where things live in the radio image, how each entry is written as text,
// and which bit of a flag byte holds which option. The converters, the
// programming files and the radio link all take these from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/program_data.h"

namespace kb {

// Header entries.
constexpr int kEepModel = 0x000;       // nibble text: "10" VHF, "20" UHF, "00" none yet
constexpr int kEepSerial = 0x001;      // 0x001..0x003, nibble text, two digits each
constexpr int kEepConstant = 0x004;    // decimal text, always "01"
constexpr int kEepPriCh = 0x005;       // decimal text
constexpr int kEepHomeCh = 0x006;      // decimal text, "00" for no home channel
constexpr int kEepScanTimes = 0x007;   // nibble text: attack, resume
constexpr int kEepPriTimeTot = 0x008;  // nibble text: sample period, time-out step
constexpr int kEepPowerSave = 0x009;   // nibble text: "0", power saving time
constexpr int kEepFlags = 0x00A;       // hex text: option flags
constexpr int kEepUnused = 0x00B;      // hex text, "00"

// The texts of the model entry.
constexpr EepEntry kModelVhf{'1', '0'};
constexpr EepEntry kModelUhf{'2', '0'};
constexpr EepEntry kNoModel{'0', '0'};  // a memory never programmed
constexpr EepEntry ModelEntry(char model) { return model == kUhf ? kModelUhf : kModelVhf; }

// Channel records: record k at kEepRecords + kEepRecordSize * k.
constexpr int kEepRecords = 0x010;
constexpr int kEepRecordSize = 8;
constexpr int kEepRecFlags = 0;   // hex text
constexpr int kEepRecRxTone = 1;  // hex text
constexpr int kEepRecTxTone = 2;  // hex text
constexpr int kEepRecFreqs = 3;   // offsets 3..7: nibble text frequency digits

// The image entry at which record k starts.
constexpr int EepRecord(int k) { return kEepRecords + kEepRecordSize * k; }

// The three text forms of an entry.
enum class Encoding { Hex, Decimal, Nibble };

// The form of the entry at an address.
constexpr Encoding EntryForm(unsigned addr) {
  if (addr < kEepRecords) {
    if (addr == kEepConstant || addr == kEepPriCh || addr == kEepHomeCh) return Encoding::Decimal;
    if (addr == kEepFlags || addr == kEepUnused) return Encoding::Hex;
    return Encoding::Nibble;
  }
  return (addr - kEepRecords) % kEepRecordSize < kEepRecFreqs ? Encoding::Hex : Encoding::Nibble;
}

// What the entry at an address belongs to: the channel (1 to 99; 0 for the
// header, kChannelSlots for the spare record, -1 past the records) and the
// field, as a person reading a difference would name it.
struct EntryPlace {
  int channel;
  std::string_view field;
};
constexpr EntryPlace PlaceOf(unsigned addr) {
  if (addr < kEepRecords) {
    constexpr std::array<std::string_view, kEepRecords> kHeader{
        "model",         "serial number", "serial number",          "serial number",
        "constant",      "priority channel", "home channel",        "scan times",
        "priority sample period and time-out", "power saving time", "option flags",
        "unused",        "unused",        "unused",                 "unused",
        "unused"};
    return {0, kHeader[addr]};
  }
  constexpr std::array<std::string_view, kEepRecordSize> kRecord{
      "channel flags",      "receive tone",       "transmit tone",
      "receive frequency",  "receive frequency",  "receive and transmit frequency",
      "transmit frequency", "transmit frequency"};
  unsigned k = (addr - kEepRecords) / kEepRecordSize;
  if (k >= kChannelSlots) return {-1, "past the records"};
  return {static_cast<int>(k) + 1, kRecord[(addr - kEepRecords) % kEepRecordSize]};
}

// The option flags at kEepFlags. The band takes bit 0 (UHF), and bit 1 is
// always written 1 (EEpSize); both are read back by their own rules.
struct OptionFlag {
  std::uint8_t ProgramData::*field;
  unsigned mask;
};
inline constexpr std::array<OptionFlag, 4> kOptionFlags{{
    {&ProgramData::ScanEd, 0x80},
    {&ProgramData::PScanEd, 0x40},
    {&ProgramData::BeepEd, 0x20},
    {&ProgramData::PSavEd, 0x04},
}};
constexpr unsigned kEepSizeFlag = 0x02;
constexpr unsigned kUhfFlag = 0x01;

// The channel flags at record offset kEepRecFlags; bit 0 is always 0.
struct ChannelFlag {
  int data_buffer::*field;
  unsigned mask;
};
inline constexpr std::array<ChannelFlag, 7> kChannelFlags{{
    {&data_buffer::RxInhibit, 0x80},
    {&data_buffer::TxInhibit, 0x40},
    {&data_buffer::PenaltyTimer, 0x20},
    {&data_buffer::ScanFDs, 0x10},
    {&data_buffer::BCLO, 0x08},
    {&data_buffer::BCL, 0x04},
    {&data_buffer::RefFreq, 0x02},
}};

}  // namespace kb
