// The two converters between the programming set and the radio image, and
// where things live in the image.
#pragma once

namespace kb {

void ConParaEep();  // set -> eepdata (entries 0x000..0x32F)
void ConEepPara();  // eepdata -> set; asks for the band when entry 0x000 is "00"

// Header entries.
constexpr int kEepModel = 0x000;     // nibble text: "10" VHF, "20" UHF, "00" none yet
constexpr int kEepSerial = 0x001;    // 0x001..0x003, nibble text, two digits each
constexpr int kEepConstant = 0x004;  // decimal text, always "01"
constexpr int kEepPriCh = 0x005;     // decimal text
constexpr int kEepHomeCh = 0x006;    // decimal text, "00" for no home channel
constexpr int kEepScanTimes = 0x007;  // nibble text: attack, resume
constexpr int kEepPriTimeTot = 0x008;  // nibble text: sample period, time-out step
constexpr int kEepPowerSave = 0x009;   // nibble text: "0", power saving time
constexpr int kEepFlags = 0x00A;       // hex text: option flags

// Channel records: record k at kEepRecords + kEepRecordSize * k.
constexpr int kEepRecords = 0x010;
constexpr int kEepRecordSize = 8;
constexpr int kEepRecFlags = 0;   // hex text
constexpr int kEepRecRxTone = 1;  // hex text
constexpr int kEepRecTxTone = 2;  // hex text
// Offsets 3..7: nibble text frequency digits.

// The image entry at which record k starts.
constexpr int EepRecord(int k) { return kEepRecords + kEepRecordSize * k; }

}  // namespace kb
