// The other tool's channel list both ways: exported and imported again to
// the same file, what it cannot hold said, Location choosing the channel,
// and texts a spreadsheet saved with semicolons.
#include <algorithm>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/fields.h"
#include "exchange_fixture.h"

namespace kb::exchange {
namespace {

using test::Enter;
using test::ExchangeTest;
using test::Pick;

// The export has to start with exactly this text. Unlike some lists it has no Power column, so
// there are 20 columns, and the rows written by hand below follow that count.
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// The argument is a position in the radio's tone list, not a frequency: 0 is 67.0, 8 is 88.5 and
// 12 is 100.0.
ToneChoice Ctcss(int pos) { return ChooseTone(kToneCtcss, pos, false); }
// This is a position as well, not the code: 5 is code 043.
ToneChoice Dcs(int pos, bool inverted = false) { return ChooseTone(kToneDcs, pos, inverted); }

// A channel of each kind the list can hold, at channels with gaps between.
ProgramData ListableSet() {
  ProgramData set = NewSet(kVhf);
  // k counts from 0, so it becomes Location k + 1. With an empty tx neither a transmit frequency
  // nor a transmit tone is set, and the tx_tone passed in is ignored.
  auto channel = [&](int k, const std::string& rx, const std::string& tx, ToneChoice rx_tone,
                     ToneChoice tx_tone) {
    Enter(set, k, true, rx);
    if (!tx.empty()) Enter(set, k, false, tx);
    Pick(set, k, true, rx_tone);
    if (!tx.empty()) Pick(set, k, false, tx_tone);
  };
  ToneChoice none = ChooseTone(kToneNone, 0, false);
  channel(0, "150.0125", "150.0125", none, none);
  // 149.1 - 148.5 = 0.6, exported as Duplex + with that offset. The next channel goes the other
  // way: 160.0 - 155.4 = 4.6.
  channel(2, "148.5000", "149.1000", none, Ctcss(8));  // + Tone
  channel(4, "160.0000", "155.4000", Ctcss(12), Ctcss(12));                              // - TSQL
  // Both directions use the same code and differ only in polarity, so plain DTCS mode is enough.
  // Different codes, tones or kinds, as in the channels below, need Cross. The arguments are
  // receive then transmit, but the mode names put transmit first.
  channel(9, "151.0000", "151.0000", Dcs(3, true), Dcs(3));                               // DTCS NR
  channel(10, "152.0000", "152.0000", Dcs(5), Ctcss(0));                                  // Tone->DTCS
  channel(11, "152.5000", "152.5000", Ctcss(49), Dcs(82));                                // DTCS->Tone
  channel(12, "153.0000", "153.0000", Ctcss(20), none);                                   // ->Tone
  channel(13, "153.5000", "153.5000", none, Dcs(10));                                     // DTCS->
  channel(14, "154.0000", "154.0000", Ctcss(3), Ctcss(4));                                // Tone->Tone
  channel(15, "154.5000", "154.5000", Dcs(1), Dcs(2));                                    // DTCS->DTCS
  channel(16, "162.5500", "", Ctcss(7), none);                                            // receive only
  channel(98, "174.9875", "174.9875", none, none);
  // Narrow spacing, which the list shows as NFM. Clearing ScanFDs on the next line gives S under
  // Skip.
  set.ChBuf[0].RefFreq = 1;
  set.ChBuf[2].ScanFDs = 0;
  // The list has no columns for these flags. They are set so that the round trip shows whether
  // they come from the base.
  set.ChBuf[4].BCL = set.ChBuf[4].BCLO = set.ChBuf[4].PenaltyTimer = 1;
  set.ChBuf[16].TxInhibit = 1;  // allowed, with nothing to transmit on
  set.SerNo = "204060";
  set.HomeChStr = "05";
  return set;
}

TEST_F(ExchangeTest, TheOtherToolsListExportedAndImportedGivesTheSameFile) {
  const std::string bytes = FileBytesOfSet(ListableSet());
  // The set is written and read once before the export, so the comparison starts from what a file
  // really holds and not from fields that saving would change.
  ProgramData file = SetFromFileBytes(bytes).set;
  std::vector<std::string> lost;
  std::string list = ExportLocationList(file, lost);
  // Everything in this set has a place in the list or is a flag or option the base supplies, so
  // the export has nothing to report.
  EXPECT_EQ(lost, std::vector<std::string>{});
  ASSERT_EQ(list.substr(0, kHeader.size()), kHeader);
  // The line break before the number and the comma after it keep 1 from matching inside 11. The
  // first row is found too, because the header ends with a line break. A location that is not
  // listed gives an empty string.
  auto row = [&](int location) {
    std::string start = "\r\n" + std::to_string(location) + ",";
    std::size_t at = list.find(start);
    return at == std::string::npos ? "" : list.substr(at + 2, list.find("\r\n", at + 2) - at - 2);
  };
  // Columns the tone mode does not use still get valid fillers such as 88.5, 023 and NN instead of
  // being empty.
  EXPECT_EQ(row(1), "1,,150.012500,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,6.25,,,,,,");
  EXPECT_EQ(row(3), "3,,148.500000,+,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,S,,,,,");
  EXPECT_EQ(row(5), "5,,160.000000,-,4.600000,TSQL,88.5,100.0,023,NN,023,Tone->Tone,FM,5.00,,,,,,");
  EXPECT_EQ(row(11), "11,,152.000000,,0.000000,Cross,67.0,88.5,023,NN,043,Tone->DTCS,FM,5.00,,,,,,");
  // A receive-only channel has Duplex off and no transmit tone. Its receive tone therefore needs
  // Cross with an empty left side, as TSQL would stand for a tone both ways.
  EXPECT_EQ(row(17), "17,,162.550000,off,0.000000,Cross,88.5,85.4,023,NN,023,->Tone,FM,5.00,,,,,,");
  EXPECT_EQ(row(2), "");  // unused

  // The flags the list has no column for, and the options, from the file as the base.
  ImportOptions options;
  options.base = file;
  ImportResult back = ImportCsv(list, options);
  for (const Problem& p : back.problems) ADD_FAILURE() << ProblemLine("list.csv", p);
  EXPECT_TRUE(back.notes.empty());
  // Byte equality also proves that unlisted channels stayed empty and that the serial number and
  // home channel survived.
  EXPECT_EQ(FileBytesOfSet(back.set), bytes);

  // Without a base the channels are the same; the flags are off.
  ImportResult alone = ImportCsv(list, {});
  ASSERT_TRUE(alone.writable);
  for (int k : {0, 2, 9, 16, 98}) {
    const data_buffer& a = alone.set.ChBuf[static_cast<std::size_t>(k)];
    const data_buffer& f = file.ChBuf[static_cast<std::size_t>(k)];
    // The fields are joined into one string for a single comparison. RefFreq and ScanFDs are each
    // 0 or 1, so RefFreq + 2 * ScanFDs gives every pair its own number from 0 to 3.
    auto fields = [](const data_buffer& ch) {
      return ch.RxFStr + ch.TxFStr + ToneField(ch.RxTKind, ch.RxTRvs, ch.RxTNo) +
             ToneField(ch.TxTKind, ch.TxTRvs, ch.TxTNo) + std::to_string(ch.RefFreq + 2 * ch.ScanFDs);
    };
    EXPECT_EQ(fields(a), fields(f)) << k;
  }
  // The flag is 1 in the file, but nothing in the list carries it, so an import without a base
  // leaves it off.
  EXPECT_EQ(alone.set.ChBuf[4].BCL, 0);
}

// Three channels hold something the list has no form for. The export must still write what it can
// and name the loss for each of them.
TEST_F(ExchangeTest, WhatTheOtherToolsListCannotHoldIsSaid) {
  ProgramData set = NewSet(kUhf);
  Enter(set, 0, true, "450.0000");
  Enter(set, 0, false, "455.0000");
  Pick(set, 0, false, ChooseTone(kToneExternal, 0, false));
  Enter(set, 1, false, "451.0000");  // a transmit frequency alone
  Enter(set, 2, true, "452.0000");
  Enter(set, 2, false, "452.0000");
  // Unlike channel 17 of the set above, this channel has a transmit frequency, and that is what
  // gets lost when it is exported as receive-only.
  set.ChBuf[2].TxInhibit = 0;  // inhibited from the channel options menu
  std::vector<std::string> lost;
  std::string list = ExportLocationList(set, lost);
  EXPECT_EQ(lost, (std::vector<std::string>{
                      "channel 1: the list has no external tone: exported without it",
                      "channel 2: no receive frequency; the list has no place for a transmit "
                      "frequency alone, so the channel is left out",
                      "channel 3: transmission inhibited: exported receive-only (Duplex off), "
                      "without its transmit frequency"}));
  // 455 - 450 = 5, and the empty field after the offset is the Tone column, left blank for the
  // external tone.
  EXPECT_NE(list.find("\r\n1,,450.000000,+,5.000000,,"), std::string::npos) << list;
  EXPECT_EQ(list.find("\r\n2,"), std::string::npos) << list;
  EXPECT_NE(list.find("\r\n3,,452.000000,off,0.000000,,"), std::string::npos) << list;
}

TEST_F(ExchangeTest, LocationNamesTheChannelWhenEveryRowHasOneOfItsOwn) {
  struct Case {
    std::vector<std::string> locations;
    std::vector<int> channels;  // where the rows go, from 1
    bool in_order_note;
  };
  // Location is used for all rows or for none. One zero, duplicate, empty, non-numeric or too
  // large value sends every row to the channels 1, 2, 3 in order: with 7 and an empty one, the
  // first row lands on channel 1, not 7.
  const std::vector<Case> cases = {
      {{"5", "2", "99"}, {5, 2, 99}, false},
      {{"1"}, {1}, false},
      {{"0", "1", "2"}, {1, 2, 3}, true},
      {{"3", "3"}, {1, 2}, true},
      {{"7", ""}, {1, 2}, true},
      {{"7", "x"}, {1, 2}, true},
      {{"100", "1"}, {1, 2}, true},
  };
  for (const Case& c : cases) {
    std::string text = kHeader;
    // Row i gets the frequency 15i, for example 152 for the third row, so the frequency found in a
    // channel tells which row went there. The row number is a single digit, so at most ten rows
    // fit this pattern.
    for (std::size_t i = 0; i < c.locations.size(); ++i)
      text += c.locations[i] + ",,15" + std::to_string(i) + ".000000,,0,,88.5,88.5,023,NN,023,,FM,,,,,,,\r\n";
    text += ",,,,,,,,,,,,\r\n";  // a spreadsheet's trailing row
    ImportResult r = ImportCsv(text, {});
    std::string what = c.locations[0] + "...";
    ASSERT_TRUE(r.writable) << what;
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
      EXPECT_EQ(r.set.ChBuf[static_cast<std::size_t>(c.channels[i] - 1)].RxFStr,
                "15" + std::to_string(i) + ".0000")
          << what;
    }
    // Counting the used channels catches rows placed twice and a trailing empty row that was taken
    // for a channel.
    int used = 0;
    for (int k = 0; k < 99; ++k) used += ChannelInUse(r.set.ChBuf[static_cast<std::size_t>(k)]);
    EXPECT_EQ(used, static_cast<int>(c.channels.size())) << what;
    ASSERT_EQ(r.notes.size(), c.in_order_note ? 1u : 0u) << what;
    if (c.in_order_note) {
      EXPECT_EQ(ProblemLine("f", r.notes[0]),
                "f:1: Location: not every row has a channel number 1 to 99 of its own; the rows "
                "become channels 1 to " + std::to_string(c.channels.size()) + " in order")
          << what;
    }
  }
}

TEST_F(ExchangeTest, ASpreadsheetsSemicolonsSeparateAsCommasDo) {
  // The separator that occurs more often outside quotes wins, and with one of each, as in a,b;c,
  // or with no text, it is the comma. The byte order mark is a literal of its own, because the a
  // after it would otherwise be read as another hex digit.
  for (const auto& [text, separator] : std::vector<std::pair<std::string, char>>{
           {"a;b;c\r\n1,5;2\r\n", ';'},
           {"a,b;c\r\n", ','},
           {"\"a;b;c\",d\r\n", ','},  // quoted semicolons do not count
           {"\xEF\xBB\xBF" "a;b\r\n", ';'},
           {"", ','},
       }) {
    EXPECT_EQ(SeparatorOf(text), separator) << text;
  }
  // The radio's own format and the other tool's list go through the same steps, so both readers
  // have to handle the separator.
  const std::string own =
      "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
      "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n"
      "2,160.5000,,None,None,25,On,Off,On,Off,Off\r\n";
  const std::string list = kHeader + "4,\"a;b\",151.000000,,0,TSQL,88.5,88.5,023,NN,023,,NFM,5.00,S,,,,,\r\n";
  for (const std::string& text : {own, list}) {
    std::string semicolons;
    bool quoted = false;
    for (char c : text) {
      quoted ^= c == '"';
      // Outside quotes commas and semicolons trade places; inside quotes everything stays. The
      // name "a;b" therefore still holds its semicolon when semicolons separate.
      semicolons += !quoted && c == ',' ? ';' : !quoted && c == ';' ? ',' : c;
    }
    ImportResult with_commas = ImportCsv(text, {});
    ImportResult with_semicolons = ImportCsv(semicolons, {});
    EXPECT_EQ(with_commas.problems.size(), with_semicolons.problems.size()) << semicolons;
    EXPECT_EQ(with_semicolons.kind, with_commas.kind);
    EXPECT_EQ(FileBytesOfSet(with_semicolons.set), FileBytesOfSet(with_commas.set)) << semicolons;
    // The locale that saves semicolons writes decimal commas too.
    std::string decimal_commas = semicolons;
    // Every point can be replaced because in these two texts points occur only in numbers.
    std::replace(decimal_commas.begin(), decimal_commas.end(), '.', ',');
    ImportResult with_decimal_commas = ImportCsv(decimal_commas, {});
    for (const Problem& p : with_decimal_commas.problems) ADD_FAILURE() << ProblemLine("f", p);
    EXPECT_EQ(FileBytesOfSet(with_decimal_commas.set), FileBytesOfSet(with_commas.set))
        << decimal_commas;
  }
}

// A decimal comma is taken in the number columns of a semicolon text only:
// never in a comma file, nor twice in a field.
TEST_F(ExchangeTest, DecimalCommasOnlyWhereSemicolonsSeparate) {
  const std::string head = "Channel;RxFreq;TxFreq;RxTone;TxTone;Spacing;BCL;BCLO;Scan;Penalty;TxInhibit\r\n";
  // The semicolons make a single decimal comma acceptable, but this field has two. It must be
  // refused and not cut off at the second one.
  ImportResult twice = ImportCsv(head + "1;150,01,25;;None;None;25;Off;Off;On;Off;Off\r\n", {});
  ASSERT_EQ(twice.problems.size(), 1u);
  EXPECT_EQ(ProblemLine("f", twice.problems[0]), "f:2: RxFreq: \"150,01,25\" is not a frequency in MHz");
  std::string commas = head;
  std::replace(commas.begin(), commas.end(), ';', ',');
  ImportResult in_a_comma_file =
      ImportCsv(commas + "1,\"150,0125\",,None,None,25,Off,Off,On,Off,Off\r\n", {});
  ASSERT_EQ(in_a_comma_file.problems.size(), 1u);
  EXPECT_EQ(ProblemLine("f", in_a_comma_file.problems[0]),
            "f:2: RxFreq: \"150,0125\" is not a frequency in MHz");
}

}  // namespace
}  // namespace kb::exchange
