// A channel list as the common open programming tool exports it, written
// by hand with each Duplex and Tone mode, imported channel by channel.
#include <string>
#include <vector>

#include "exchange/fields.h"
#include "exchange_fixture.h"

namespace kb::exchange {
namespace {

using test::ExchangeTest;

// There are 21 columns, thirteen of them up to Mode. The rows below depend on this order.
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// Rows are numbered from 0, so row n is expected at channel n + 1. In the Cross modes the part
// before the arrow is for transmit and the part after it for receive. The quoted name in row 4
// contains a comma and must not shift the columns after it. Row 12 has no name, which matters for
// the number of dropped names.
const std::string kList = kHeader +
    "0,Simplex,148.520000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n"
    "1,Rpt up,149.000000,+,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n"
    "2,Rpt down,149.300000,-,0.600000,TSQL,88.5,123.0,023,NN,023,Tone->Tone,NFM,5.00,,50W,,,,,\r\n"
    "3,Split,150.000000,split,155.500000,DTCS,88.5,88.5,047,NR,023,Tone->Tone,FM,5.00,S,50W,,,,,\r\n"
    "4,\"Listen, only\",162.550000,off,0.000000,TSQL,88.5,100.0,023,NN,023,Tone->Tone,NFM,5.00,,50W,,,,,\r\n"
    "5,Cross T-T,151.000000,,0.000000,Cross,67.0,254.1,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n"
    "6,Cross D-T,151.500000,,0.000000,Cross,67.0,71.9,754,RN,023,DTCS->Tone,FM,5.00,,50W,,,,,\r\n"
    "7,Cross T-D,152.000000,,0.000000,Cross,69.3,71.9,023,NR,431,Tone->DTCS,FM,5.00,,50W,,,,,\r\n"
    "8,Cross -D,152.500000,,0.000000,Cross,67.0,67.0,023,RR,025,->DTCS,FM,5.00,,50W,,,,,\r\n"
    "9,Cross D-,153.000000,,0.000000,Cross,67.0,67.0,065,NN,025,DTCS->,FM,5.00,,50W,,,,,\r\n"
    "10,Cross -T,153.500000,,0.000000,Cross,67.0,203.5,023,NN,023,->Tone,FM,5.00,,50W,,,,,\r\n"
    "11,Cross D-D,154.000000,,0.000000,Cross,67.0,67.0,023,RR,162,DTCS->DTCS,FM,5.00,,50W,,,,,\r\n"
    "12,,154.500000,,0.000000,DTCS,88.5,88.5,023,RN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n";

// The columns after Mode, empty, as the tool writes every column of a row.
const std::string kAfterMode = ",,,,,,,,";

// Frequencies and tones are given as a user would enter them. ref_freq is 1 for NFM, scan is 0 for
// a row with S under Skip, and tx_inhibit is 0 when transmission is inhibited.
struct Expected {
  std::string rx, tx, rx_tone, tx_tone;
  int ref_freq, scan, tx_inhibit;
};

TEST_F(ExchangeTest, AChannelListOfTheOtherToolMapsRowByRow) {
  ImportResult result = ImportCsv(kList, {});
  // All problems are reported before the assertion below can end the test, so a failure shows
  // every bad row at once.
  for (const Problem& p : result.problems) ADD_FAILURE() << ProblemLine("list.csv", p);
  ASSERT_TRUE(result.writable);
  // The kind is recognised from the text itself; the caller does not state it.
  EXPECT_EQ(result.kind, TextKind::LocationList);
  // Row 1 transmits on 149.0 + 0.6 = 149.6 and row 2 on 149.3 - 0.6 = 148.7. With split the Offset
  // is the transmit frequency itself, and with an empty Duplex it is ignored, so row 0 stays on
  // 148.52. Tone uses rToneFreq for transmit only, while TSQL uses cToneFreq both ways. The first
  // polarity letter is for transmit and the second for receive: 047 with NR gives D047N and D047I.
  // RxDtcsCode counts only in the Cross modes that receive DTCS, so row 3 ignores its 023.
  std::vector<Expected> want{
      {"148.5200", "148.5200", "None", "None", 0, 1, 1},
      {"149.0000", "149.6000", "None", "100.0", 0, 1, 1},
      {"149.3000", "148.7000", "123.0", "123.0", 1, 1, 1},
      {"150.0000", "155.5000", "D047I", "D047N", 0, 0, 1},
      {"162.5500", "", "100.0", "None", 1, 1, 0},
      {"151.0000", "151.0000", "254.1", "67.0", 0, 1, 1},
      {"151.5000", "151.5000", "71.9", "D754I", 0, 1, 1},
      {"152.0000", "152.0000", "D431I", "69.3", 0, 1, 1},
      {"152.5000", "152.5000", "D025I", "None", 0, 1, 1},
      {"153.0000", "153.0000", "None", "D065N", 0, 1, 1},
      {"153.5000", "153.5000", "203.5", "None", 0, 1, 1},
      {"154.0000", "154.0000", "D162I", "D023I", 0, 1, 1},
      {"154.5000", "154.5000", "D023N", "D023I", 0, 1, 1},
  };
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE("channel " + std::to_string(k + 1));
    const data_buffer& ch = result.set.ChBuf[k];
    const Expected& e = want[k];
    EXPECT_EQ(EnteredFreq(ch.RxFStr), e.rx);
    EXPECT_EQ(EnteredFreq(ch.TxFStr), e.tx);
    // ToneField joins kind, inversion and list position into the text form, so the expected values
    // need no list positions.
    EXPECT_EQ(ToneField(ch.RxTKind, ch.RxTRvs, ch.RxTNo), e.rx_tone);
    EXPECT_EQ(ToneField(ch.TxTKind, ch.TxTRvs, ch.TxTNo), e.tx_tone);
    EXPECT_EQ(ch.RefFreq, e.ref_freq);
    EXPECT_EQ(ch.ScanFDs, e.scan);
    EXPECT_EQ(ch.TxInhibit, e.tx_inhibit);
    EXPECT_EQ(ch.RxInhibit, 1);
    // The list has no columns for these three flags, so without a base all of them stay 0.
    EXPECT_EQ(ch.BCL + ch.BCLO + ch.PenaltyTimer, 0);
  }
  // Thirteen rows fill elements 0 to 12; the next one must be untouched.
  EXPECT_FALSE(ChannelInUse(result.set.ChBuf[13]));
  ASSERT_EQ(result.notes.size(), 2u);
  // Location 0 is no channel.
  EXPECT_EQ(ProblemLine("list.csv", result.notes[0]),
            "list.csv:1: Location: not every row has a channel number 1 to 99 of its own; the rows "
            "become channels 1 to 13 in order");
  // Twelve and not thirteen, since the last row has an empty name.
  EXPECT_EQ(ProblemLine("list.csv", result.notes[1]), "list.csv:1: Name: the radio keeps no channel names; 12 names dropped");
}

// Each row has a single fault, and the first problem has to name the column where the user can
// mend it.
TEST_F(ExchangeTest, TheOtherToolsValuesTheRadioCannotHoldAreRefused) {
  struct Case {
    std::string row;
    int line;
    std::string column, problem;
  };
  // The rows stop at Mode and kAfterMode supplies the rest. In the second case the receive
  // frequency 174.5 is within the band but 174.5 + 0.6 = 175.1 is not, so Offset gets the blame.
  // DCS code 036 is tried twice: in DTCS mode it is read from DtcsCode, in Tone->DTCS from
  // RxDtcsCode. An empty Mode is refused too, not taken as FM.
  for (const auto& c : std::vector<Case>{
           {"0,,146.52,,0.6,,88.5,88.5,023,NN,023,,FM", 2, "Frequency",
            "146.5200 MHz is outside the band of the KB300V (148-175 MHz)"},
           {"0,,174.5,+,0.6,,88.5,88.5,023,NN,023,,FM", 2, "Offset",
            "transmit frequency 175.1000 MHz is outside the band of the KB300V"},
           {"0,,150.00625,,0,,88.5,88.5,023,NN,023,,FM", 2, "Frequency", "needs more than four decimals"},
           {"0,,150,x,0,,88.5,88.5,023,NN,023,,FM", 2, "Duplex", "\"x\" is not a duplex (empty, +, -, split or off)"},
           {"0,,150,split,,,88.5,88.5,023,NN,023,,FM", 2, "Offset", "\"\" is not a frequency in MHz"},
           {"0,,150,,0,TSQL-R,88.5,88.5,023,NN,023,,FM", 2, "Tone", "the radio has no tone mode \"TSQL-R\""},
           {"0,,150,,0,Tone,62.5,88.5,023,NN,023,,FM", 2, "rToneFreq", "62.5 Hz is not a CTCSS tone of the radio"},
           {"0,,150,,0,DTCS,88.5,88.5,036,NN,023,,FM", 2, "DtcsCode", "DCS code 036 is not in the radio's list"},
           {"0,,150,,0,DTCS,88.5,88.5,023,NX,023,,FM", 2, "DtcsPolarity", "\"NX\" is not a DCS polarity"},
           {"0,,150,,0,Cross,88.5,88.5,023,NN,023,Tone->Bell,FM", 2, "CrossMode",
            "the radio cannot hold the cross mode \"Tone->Bell\""},
           {"0,,150,,0,Cross,88.5,88.5,023,NN,036,Tone->DTCS,FM", 2, "RxDtcsCode", "DCS code 036 is not in the radio's list"},
           {"0,,150,,0,,88.5,88.5,023,NN,023,,AM", 2, "Mode", "AM: the radio is FM only"},
           {"0,,150,,0,,88.5,88.5,023,NN,023,,WFM", 2, "Mode", "WFM: the radio is FM only"},
           {"0,,150,,0,,88.5,88.5,023,NN,023,,DV", 2, "Mode", "DV: the radio is FM only"},
           {"0,,150,,0,,88.5,88.5,023,NN,023,,", 2, "Mode", "\"\" is not a mode (FM or NFM)"},
       }) {
    ImportResult result = ImportCsv(kHeader + c.row + kAfterMode + "\r\n", {});
    EXPECT_FALSE(result.writable) << c.row;
    ASSERT_FALSE(result.problems.empty()) << c.row;
    const Problem& p = result.problems[0];
    EXPECT_EQ(p.line, c.line) << c.row;
    EXPECT_EQ(p.column, c.column) << c.row;
    // Part of the message is enough, so the full text may say more around it.
    EXPECT_NE(p.text.find(c.problem), std::string::npos) << c.row << ": " << p.text;
  }
  // A hundredth row, and a header without Mode.
  std::string hundred = kHeader;
  for (int n = 0; n < 100; ++n) hundred += std::to_string(n) + ",,150,,0,,88.5,88.5,023,NN,023,,FM" + kAfterMode + "\r\n";
  ImportResult many = ImportCsv(hundred, {});
  ASSERT_EQ(many.problems.size(), 1u);
  EXPECT_EQ(ProblemLine("f", many.problems[0]), "f:101: row: more than 99 channels; the radio holds 99");
  // Without Mode the header alone is refused, and no other missing column is named.
  ImportResult no_mode = ImportCsv("Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity\r\n", {});
  ASSERT_EQ(no_mode.problems.size(), 1u);
  EXPECT_EQ(ProblemLine("f", no_mode.problems[0]), "f:1: header: no column Mode");
}

// The mode in either case; a refused mode leaves its row out under
// --skip-bad; comments, which the radio cannot keep, are dropped with a
// notice as names are.
TEST_F(ExchangeTest, AListsModesAndCommentsAsTheRadioCanHoldThem) {
  // The location also forms the frequency: row 3 gets 153.0. This works only for locations of one
  // digit.
  auto row = [](const std::string& loc, const std::string& mode, const std::string& comment) {
    return loc + ",," + "15" + loc + ".0,,0,,88.5,88.5,023,NN,023,," + mode + ",5.00,,," +
           comment + ",,,,\r\n";
  };
  ImportOptions skip;
  skip.skip_bad = true;
  ImportResult result = ImportCsv(
      kHeader + row("1", "fm", "yard") + row("2", "nfm", "") + row("3", "AM", "tower") + row("4", "Nfm", "x"),
      skip);
  ASSERT_TRUE(result.writable);
  ASSERT_EQ(result.problems.size(), 1u);
  // Under skip_bad the problem is still reported, even though the set can be written.
  EXPECT_EQ(ProblemLine("list.csv", result.problems[0]), "list.csv:4: Mode: AM: the radio is FM only");
  EXPECT_EQ(result.taken, 3);
  EXPECT_EQ(result.set.ChBuf[0].RefFreq, 0);
  EXPECT_EQ(result.set.ChBuf[1].RefFreq, 1);
  // The refused row leaves its channel empty and the rows after it do not move up: the fourth row
  // is still found in element 3.
  EXPECT_FALSE(ChannelInUse(result.set.ChBuf[2]));
  EXPECT_EQ(result.set.ChBuf[3].RefFreq, 1);
  ASSERT_EQ(result.notes.size(), 1u);
  // The three comments are yard, tower and x, so the comment of the refused AM row is counted as
  // well.
  EXPECT_EQ(ProblemLine("list.csv", result.notes[0]),
            "list.csv:1: Comment: the radio keeps no channel comments; 3 comments dropped");
  // One comment, and a list without the column.
  ImportResult one = ImportCsv(kHeader + row("1", "FM", "yard"), {});
  ASSERT_EQ(one.notes.size(), 1u);
  EXPECT_EQ(ProblemLine("f", one.notes[0]), "f:1: Comment: the radio keeps no channel comments; 1 comment dropped");
  // This header also lacks RxDtcsCode and CrossMode, so those columns may be absent as long as no
  // row needs them.
  ImportResult without = ImportCsv(
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode\r\n"
      "1,,150.0,,0,,88.5,88.5,023,NN,FM\r\n",
      {});
  EXPECT_TRUE(without.writable);
  EXPECT_TRUE(without.notes.empty());
}

TEST_F(ExchangeTest, AListOfTheOtherToolTakesTheOptionsOfTheBase) {
  // The list has no columns for the serial number either, so it can only come from the base.
  ProgramData base = NewSet(kUhf);
  base.SerNo = "123456";
  // Flags the list has no column for.
  base.ChBuf[1].BCL = base.ChBuf[1].BCLO = base.ChBuf[1].PenaltyTimer = 1;
  ImportOptions options;
  options.base = base;
  std::string list = kHeader + "2,,456.0,,0,,88.5,88.5,023,NN,023,,NFM" + kAfterMode + "\r\n";
  ImportResult result = ImportCsv(list, options);
  ASSERT_TRUE(result.writable);
  EXPECT_EQ(result.set.SerNo, "123456");
  EXPECT_EQ(result.set.ChBuf[1].RxFStr, "456.0000");
  // All three flags were 1 in the base, so a sum of 3 means that each was kept for the channel the
  // row overwrites.
  EXPECT_EQ(result.set.ChBuf[1].BCL + result.set.ChBuf[1].BCLO + result.set.ChBuf[1].PenaltyTimer, 3);
  EXPECT_FALSE(ChannelInUse(result.set.ChBuf[0]));
  // There is no notice because the row has a valid Location of its own and neither a name nor a
  // comment.
  EXPECT_TRUE(result.notes.empty());
}

}  // namespace
}  // namespace kb::exchange
