/*
 * Tests the tone tables and the conversions between a tone's kind and number, its text and its
 * image byte. The DCS pairing table is checked against code words worked out here from the
 * generator polynomial, not against another table. Tone numbers count from 1 in the order of the
 * lists, whereas the tables and DcsNumber take positions from 0. GetTonStr is tested on the shared
 * record, since it reads a channel's kind there and writes number and text back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/program_data.h"
#include "model/tones.h"
#include "support/fixture.h"

namespace kb {
namespace {

using test::ProgramTest;

// DCS code words, computed independently of the pairing table: the Golay
// (23,12) code word of the data bits 1 0 0 and the nine code bits, generator
// x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1, data bits first.
constexpr std::uint32_t kGenerator = 0xC75;
// Complementing and rotating work on 32 bits, so the nine bits above the word have to be cut off.
constexpr std::uint32_t kWordMask = (1u << 23) - 1;

// Divides the data bits, moved up 11 places, by the generator and appends the remainder. Octal 023
// gives the data bits 0x813, the leading 0x800 with 0x13.
std::uint32_t CodeWord(int octal_code) {
  std::uint32_t data_bits = (0b100u << 9) | static_cast<std::uint32_t>(octal_code);
  std::uint32_t rem = data_bits << 11;
  for (int bit = 22; bit >= 11; --bit) {
    // The generator's top bit is bit 11, so this shift puts it on the bit being cleared; after the
    // loop only the 11 check bits remain in rem.
    if ((rem >> bit) & 1u) rem ^= kGenerator << (bit - 11);
  }
  return (data_bits << 11) | rem;
}

// A DCS word is sent over and over without a gap, so a receiver cannot tell its rotations apart
// and all 23 count as the same code.
bool IsRotationOf(std::uint32_t a, std::uint32_t b) {
  for (int k = 0; k < 23; ++k) {
    std::uint32_t r = ((b << k) | (b >> (23 - k))) & kWordMask;
    if (r == a) return true;
  }
  return false;
}

// stoi skips the blanks that pad the list's texts.
int OctalOf(std::string_view text) { return std::stoi(std::string(text), nullptr, 8); }

TEST(DcsPairing, EveryEntryIsTheCodeWhoseWordIsTheComplement) {
  for (int i = 0; i < kDcsCount; ++i) {
    std::uint32_t complement = ~CodeWord(OctalOf(kDcsText[i])) & kWordMask;
    std::vector<int> partners;
    for (int j = 0; j < kDcsCount; ++j) {
      if (IsRotationOf(CodeWord(OctalOf(kDcsText[j])), complement)) partners.push_back(j + 1);
    }
    if (kDcsText[i] == "  172") {
      EXPECT_TRUE(partners.empty());
      // 134 - 50 = 84, one past the 83 listed codes: the word that matches is 036, which is not in
      // the list.
      EXPECT_EQ(kDcsPair[i], 134);
      EXPECT_TRUE(IsRotationOf(CodeWord(036), complement));
    } else {
      ASSERT_EQ(partners.size(), 1u) << kDcsText[i];
      EXPECT_EQ(kDcsPair[i] - kDcsPairBase, partners[0]) << kDcsText[i];
    }
  }
}

TEST(DcsPairing, IsItsOwnInverse) {
  for (int i = 0; i < kDcsCount; ++i) {
    int partner = kDcsPair[i] - kDcsPairBase;
    // Number 84 would index past the end of the table.
    if (partner > kDcsCount) continue;  // 172
    EXPECT_EQ(kDcsPair[partner - 1] - kDcsPairBase, i + 1) << kDcsText[i];
  }
  EXPECT_EQ(kDcsPair[0], 57);
  EXPECT_EQ(kDcsPair[1], 84);
  EXPECT_EQ(kDcsPair[2], 108);
}

TEST(DcsPairing, NumbersStoredForNormalAndInvertedCodes) {
  EXPECT_EQ(DcsNumber(0, false), 1);   // 023
  EXPECT_EQ(DcsNumber(0, true), 7);    // 023 inverted is 047
  EXPECT_EQ(DcsNumber(27, true), 84);  // 172 inverted: one past the list
  EXPECT_EQ(DcsNumber(82, false), 83);
}

TEST(ToneTexts, EveryKindAndTheListEnds) {
  struct Case {
    int kind, number;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {kToneNone, 0, "     NO    "},
           {kToneCtcss, 1, "CTCSS  67.0"},
           {kToneCtcss, 9, "CTCSS  88.5"},
           {kToneCtcss, 12, "CTCSS  97.4"},
           {kToneCtcss, 13, "CTCSS 100.0"},
           {kToneCtcss, 50, "CTCSS 254.1"},
           {kToneDcs, 1, "DCS     023"},
           {kToneDcs, 7, "DCS     047"},
           {kToneDcs, 83, "DCS     754"},
           {kToneExternal, 0, " EXTERNAL  "},
           {kToneCtcss, 0, ""},
           {kToneCtcss, 51, ""},
           {kToneDcs, 84, ""},
           {4, 1, ""},
       }) {
    EXPECT_EQ(ToneText(c.kind, c.number), c.text) << c.kind << " " << c.number;
    if (!c.text.empty()) {
      EXPECT_EQ(c.text.size(), 11u);
    }
  }
}

TEST(ToneCodes, ImageBytesBothWays) {
  EXPECT_EQ(ToneCode(kToneNone, 0), 0x00);
  EXPECT_EQ(ToneCode(kToneCtcss, 1), 0x01);
  EXPECT_EQ(ToneCode(kToneCtcss, 50), 0x32);
  EXPECT_EQ(ToneCode(kToneDcs, 1), 0x33);
  EXPECT_EQ(ToneCode(kToneDcs, 83), 0x85);
  // Not limited to the listed codes; 0x86 decodes as no tone below.
  EXPECT_EQ(ToneCode(kToneDcs, 84), 0x86);
  EXPECT_EQ(ToneCode(kToneExternal, 0), 0xFF);
  EXPECT_EQ(ToneCode(7, 5), 0x00);
  // Numbers no byte holds: no tone, never a wrapped code such as 0x2C (CTCSS 44).
  EXPECT_EQ(ToneCode(kToneCtcss, 300), 0x00);
  EXPECT_EQ(ToneCode(kToneCtcss, -1), 0x00);
  EXPECT_EQ(ToneCode(kToneDcs, 256 - 0x32), 0x00);
  // -0x33 + 0x32 is -1, which as a byte would be 0xFF, the external tone.
  EXPECT_EQ(ToneCode(kToneDcs, -0x33), 0x00);

  struct Case {
    int code, kind, number;
  };
  for (const auto& c : std::vector<Case>{{0x00, 0, 0},
                                         {0x01, 1, 1},
                                         {0x32, 1, 50},
                                         {0x33, 2, 1},
                                         {0x39, 2, 7},
                                         {0x85, 2, 83},
                                         {0x86, 0, 0},
                                         {0xFE, 0, 0},
                                         {0xFF, 3, 0}}) {
    Tone t = ToneFromCode(c.code);
    EXPECT_EQ(t.kind, c.kind) << c.code;
    EXPECT_EQ(t.number, c.number) << c.code;
  }
}

class GetTonStrTest : public ProgramTest {};

TEST_F(GetTonStrTest, StoresTheNumberAndRebuildsTheSidesText) {
  data_buffer& ch = data.ChBuf[5];
  ch.RxTKind = kToneCtcss;
  ch.TxTKind = kToneDcs;
  ch.TxTRvs = 1;
  // The first argument picks the side, 0 for receive and 1 for transmit. The kind has to be set
  // before the call, as the text is built from it.
  GetTonStr(0, 5, 9);
  GetTonStr(1, 5, 7);
  EXPECT_EQ(ch.RxTNo, 9);
  EXPECT_EQ(ch.RxTStr, "CTCSS  88.5");
  EXPECT_EQ(ch.TxTNo, 7);
  EXPECT_EQ(ch.TxTStr, "DCS     047");
  EXPECT_EQ(ch.TxTRvs, 1);  // kept for a DCS code
  EXPECT_EQ(data.ChBuf[4].RxTStr, "");
}

TEST_F(GetTonStrTest, TransmitNoneAndExternalClearTheInversion) {
  data_buffer& ch = data.ChBuf[0];
  for (int kind : {kToneNone, kToneExternal}) {
    ch.TxTKind = kind;
    ch.TxTRvs = 1;
    ch.RxTKind = kind;
    ch.RxTRvs = 1;
    GetTonStr(1, 0, 0);
    GetTonStr(0, 0, 0);
    EXPECT_EQ(ch.TxTRvs, 0);
    EXPECT_EQ(ch.RxTRvs, 1);  // the receive side is left to the caller
    EXPECT_EQ(ch.TxTStr, ToneText(kind, 0));
  }
  // With a different kind on each side, the transmit text must follow the transmit kind.
  ch.RxTKind = kToneExternal;
  ch.TxTKind = kToneNone;
  GetTonStr(1, 0, 0);
  EXPECT_EQ(ch.TxTStr, "     NO    ");
}

TEST_F(GetTonStrTest, UnknownKindOrNumberWithoutEntryKeepsTheText) {
  data_buffer& ch = data.ChBuf[2];
  ch.RxTStr = "CTCSS  67.0";
  ch.RxTKind = 5;
  GetTonStr(0, 2, 3);
  // The number is stored even when no text exists for it.
  EXPECT_EQ(ch.RxTNo, 3);
  EXPECT_EQ(ch.RxTStr, "CTCSS  67.0");
  ch.RxTKind = kToneDcs;
  GetTonStr(0, 2, 84);
  EXPECT_EQ(ch.RxTNo, 84);
  EXPECT_EQ(ch.RxTStr, "CTCSS  67.0");
}

}  // namespace
}  // namespace kb
