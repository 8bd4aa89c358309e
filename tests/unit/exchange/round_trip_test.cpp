// Export then import gives the programming file's bytes back, in CSV (over
// the file as the base) and in JSON (alone).
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cli/set_file.h"
#include "exchange_fixture.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/new_set.h"

namespace kb::exchange {
namespace {

using test::Enter;
using test::EveryTone;
using test::ExchangeTest;
using test::Pick;

// A frequency of the band on the raster, different for each n.
std::string FreqOf(char model, int n) {
  static const std::vector<std::string> vhf{"148.0000", "148.0125", "150.0050", "155.5375", "160.1000",
                                            "162.5625", "168.0100", "171.8875", "174.9950", "175.0000"};
  static const std::vector<std::string> uhf{"450.0000", "450.0125", "451.0050", "455.5375", "460.1000",
                                            "462.5625", "464.0100", "466.8875", "469.9950", "470.0000"};
  const auto& list = model == kUhf ? uhf : vhf;
  return list[static_cast<std::size_t>(n) % list.size()];
}

ProgramData FullSet(char model) {
  ProgramData set = NewSet(model);
  auto tones = EveryTone();
  for (int k = 0; k < 99; ++k) {
    Enter(set, k, true, FreqOf(model, k));
    Enter(set, k, false, FreqOf(model, k * 7 + 3));
    Pick(set, k, true, tones[static_cast<std::size_t>(k) % tones.size()]);
    Pick(set, k, false, tones[static_cast<std::size_t>(k + 99) % tones.size()]);
    data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    ch.RefFreq = k % 2;
    ch.BCL = k % 3 == 0;
    ch.BCLO = k % 5 == 0;
    ch.ScanFDs = k % 4 != 0;
    ch.PenaltyTimer = k % 6 == 0;
    if (k % 7 == 0) ch.TxInhibit = 0;  // inhibited from the channel options menu
  }
  return set;
}

// Receive-only channels, a channel whose receive side was cleared after it
// was entered, one cleared on both sides, and options toggled on unused ones.
ProgramData EditedSet() {
  ProgramData set = NewSet(kVhf);
  for (int k : {0, 4, 98}) Enter(set, k, true, FreqOf(kVhf, k));
  Pick(set, 4, true, ChooseTone(kToneCtcss, 8, false));
  Enter(set, 10, true, "150.0000");
  Enter(set, 10, false, "151.0000");
  Enter(set, 10, true, std::string(kEmptyFreqText));  // RxInhibit stays 1
  Enter(set, 11, true, "152.0000");
  Enter(set, 11, false, "152.0000");
  Enter(set, 11, true, std::string(kEmptyFreqText));
  Enter(set, 11, false, std::string(kEmptyFreqText));
  set.ChBuf[20].ScanFDs = 0;
  set.ChBuf[21].RefFreq = 1;
  set.ChBuf[22].BCL = 1;
  set.ChBuf[23].TxInhibit = 1;
  return set;
}

ProgramData OptionsAt(bool high) {
  ProgramData set = NewSet(high ? kUhf : kVhf);
  set.SerNo = high ? "999999" : "000000";
  set.HomeChStr = high ? "99" : "00";
  set.PriChStr = high ? "99" : "01";
  set.PSavTim = high ? 4 : 0;
  set.PSavEd = high ? 0 : 1;
  set.TOTTime = high ? 15 : 0;
  set.BeepEd = high ? 1 : 0;
  set.ScanEd = high ? 1 : 0;
  set.ScanWTime = high ? 4 : 0;
  set.ScanDTime = high ? 4 : 0;
  set.PScanEd = high ? 1 : 0;
  set.PriSTime = high ? 4 : 0;
  Enter(set, 0, true, high ? "470.0000" : "148.0000");
  return set;
}

// A file as Open and Save leave it: unused channels emptied with 12.5 kHz.
ProgramData Reread(const ProgramData& set) {
  ProgramData out = SetFromFileBytes(FileBytesOfSet(set)).set;
  ResetInvalidChannels(out);
  return out;
}

TEST_F(ExchangeTest, ExportThenImportGivesTheSameFileBytes) {
  struct Case {
    std::string name;
    ProgramData set;
  };
  std::vector<Case> cases{
      {"default VHF", NewSet(kVhf)},
      {"default UHF", NewSet(kUhf)},
      {"99 channels, every tone kind, VHF", FullSet(kVhf)},
      {"99 channels, every tone kind, UHF", FullSet(kUhf)},
      {"receive-only and cleared channels", EditedSet()},
      {"options at their low ends", OptionsAt(false)},
      {"options at their high ends", OptionsAt(true)},
      {"a file opened and saved again", Reread(FullSet(kVhf))},
      {"a default set opened and saved again", Reread(NewSet(kUhf))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = FileBytesOfSet(c.set);
    SetRead read = SetFromFileBytes(bytes);
    ASSERT_EQ(read.fault, "");

    ImportOptions over_file;
    over_file.base = read.set;
    ImportResult csv = ImportCsv(ExportCsv(read.set), over_file);
    for (const Problem& p : csv.problems) ADD_FAILURE() << ProblemLine("csv", p);
    EXPECT_TRUE(csv.writable);
    EXPECT_EQ(FileBytesOfSet(csv.set), bytes);

    ImportResult json = ImportJson(ExportJson(read.set), {});
    for (const Problem& p : json.problems) ADD_FAILURE() << ProblemLine("json", p);
    EXPECT_TRUE(json.writable);
    EXPECT_EQ(FileBytesOfSet(json.set), bytes);
  }
}

// What read writes for a radio that was never programmed (all 00h), and for
// radios whose header holds any bytes at all (values that no dialog stores,
// such as priority channel 0 or power saving on for no time): the file comes
// back from JSON alone, and from CSV over itself.
TEST_F(ExchangeTest, ASetReadFromAnyRadioHeaderComesBackFromItsExport) {
  std::vector<std::pair<std::string, RadioMemory>> memories;
  memories.emplace_back("a blank radio", RadioMemory{});
  std::mt19937 random(27);
  for (int n = 0; n < 300; ++n) {
    RadioMemory memory{};
    for (int a = 0; a < kEepRecords; ++a) memory[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(random());
    memories.emplace_back("random header " + std::to_string(n), memory);
  }
  for (const auto& [name, memory] : memories) {
    SCOPED_TRACE(name);
    const std::string bytes = cli::FileBytesOfMemory(memory);
    SetRead read = SetFromFileBytes(bytes);
    ASSERT_EQ(read.fault, "");

    ImportResult json = ImportJson(ExportJson(read.set), {});
    for (const Problem& p : json.problems) ADD_FAILURE() << ProblemLine("json", p);
    EXPECT_EQ(FileBytesOfSet(json.set), bytes);

    ImportOptions over_file;
    over_file.base = read.set;
    ImportResult csv = ImportCsv(ExportCsv(read.set), over_file);
    for (const Problem& p : csv.problems) ADD_FAILURE() << ProblemLine("csv", p);
    EXPECT_EQ(FileBytesOfSet(csv.set), bytes);
  }
}

// An erased radio reads all FFh: its spare record, which no exchange text
// carries, keeps its flags from the file given as the base.
TEST_F(ExchangeTest, AnErasedRadiosSetComesBackOverItsFile) {
  RadioMemory erased{};
  erased.fill(0xFF);
  const std::string bytes = cli::FileBytesOfMemory(erased);
  SetRead read = SetFromFileBytes(bytes);
  ASSERT_EQ(read.fault, "");
  ImportOptions over_file;
  over_file.base = read.set;
  for (const ImportResult& r : {ImportJson(ExportJson(read.set), over_file), ImportCsv(ExportCsv(read.set), over_file)}) {
    for (const Problem& p : r.problems) ADD_FAILURE() << ProblemLine("import", p);
    EXPECT_EQ(FileBytesOfSet(r.set), bytes);
  }
}

// The spare record beyond channel 99 and the editor state are no part of
// the exchange texts; everything the image carries is.
TEST_F(ExchangeTest, TheFullSetExportsEveryToneKindByName) {
  std::string csv = ExportCsv(SetFromFileBytes(FileBytesOfSet(FullSet(kVhf))).set);
  for (std::string tone : {",None,", ",Ext,", ",67.0,", ",254.1,", ",D023N,", ",D754N,", ",D172I,"}) {
    EXPECT_NE(csv.find(tone), std::string::npos) << tone;
  }
  // The image keeps no sign: codes chosen inverted come back as their partners.
  EXPECT_EQ(csv.find("D023I"), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 100);
}

TEST_F(ExchangeTest, CsvWithoutABaseTakesTheOptionsOfANewSetOfTheBand) {
  ProgramData set = OptionsAt(true);
  ImportResult csv = ImportCsv(ExportCsv(set), {});
  ASSERT_TRUE(csv.writable);
  EXPECT_EQ(csv.set.MODEL, kUhf);  // the band of the first frequency
  EXPECT_EQ(csv.set.TOTTime, 0);
  EXPECT_EQ(csv.set.SerNo, "000000");
  EXPECT_EQ(csv.set.ChBuf[0].RxFStr, "470.0000");
  EXPECT_EQ(csv.set.ChBuf[0].RxInhibit, 1);  // entered, as the grid marks it
  EXPECT_EQ(csv.set.ChBuf[1].RxFStr, kEmptyFreqText);
}

TEST_F(ExchangeTest, AChannelLeftOutOfTheCsvIsEmptyAfterImport) {
  ProgramData base = FullSet(kVhf);
  std::string csv = ExportCsv(base);
  std::size_t ch2 = csv.find("\r\n2,");
  csv.erase(ch2, csv.find("\r\n", ch2 + 2) - ch2);
  ImportOptions options;
  options.base = base;
  ImportResult result = ImportCsv(csv, options);
  ASSERT_TRUE(result.writable);
  const data_buffer& ch = result.set.ChBuf[1];
  EXPECT_EQ(ch.RxFStr, kEmptyFreqText);
  EXPECT_EQ(ch.TxFStr, kEmptyFreqText);
  EXPECT_EQ(ch.RxTKind, kToneNone);
  EXPECT_EQ(ch.RefFreq, 0);
  EXPECT_EQ(ch.ScanFDs, 1);
  EXPECT_EQ(result.set.ChBuf[2].RxFStr, base.ChBuf[2].RxFStr);
}

TEST_F(ExchangeTest, ImportingD023IStoresWhatThePickerStoresFor023Inverted) {
  std::string csv =
      "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
      "1,150.0000,150.0000,D023I,D023N,12.5,Off,Off,On,Off,Off\r\n";
  ImportResult result = ImportCsv(csv, {});
  ASSERT_TRUE(result.writable);
  const data_buffer& ch = result.set.ChBuf[0];
  EXPECT_EQ(ch.RxTKind, kToneDcs);
  EXPECT_EQ(ch.RxTRvs, 1);
  EXPECT_EQ(ch.RxTNo, 7);
  EXPECT_EQ(ch.RxTStr, "DCS    -023");
  EXPECT_EQ(ch.TxTRvs, 0);
  EXPECT_EQ(ch.TxTStr, "DCS    +023");
  // Through the image it reads back as its partner.
  std::string back = ExportCsv(SetFromFileBytes(FileBytesOfSet(result.set)).set);
  EXPECT_NE(back.find(",D047N,D023N,"), std::string::npos) << back;
}

}  // namespace
}  // namespace kb::exchange
