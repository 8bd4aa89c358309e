/*
 * Checks the conversion between image entries, two characters of text each, and the bytes that
 * travel to and from the radio. BuildWriteRequest turns four entries into a write request and a
 * copy to compare the confirmation with; StoreBlock turns four received bytes back into entries.
 * The text form depends on the address, so one byte value is also stored at several places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/framing.h"
#include "link/packing.h"
#include "model/program_data.h"

namespace kb {
namespace {

EepEntry E(const char* two) { return {two[0], two[1]}; }
std::string Text(const EepEntry& e) { return {e[0], e[1]}; }

// Overwrites entries of a blank image from the given address on; the list must fit in the image,
// as nothing checks that here.
Image BlankImageWith(unsigned from, const std::vector<const char*>& entries) {
  Image image = BlankImage();
  for (std::size_t i = 0; i < entries.size(); ++i) image[from + i] = E(entries[i]);
  return image;
}

// Bytes of the blocks from..from + 4 * n as the write requests carry them.
std::vector<std::uint8_t> Packed(const Image& image, unsigned from, unsigned blocks) {
  std::vector<std::uint8_t> bytes;
  for (unsigned a = from; a < from + 4 * blocks; a += 4) {
    WriteRequest request{};
    Block check{};
    BuildWriteRequest(image, a, request, check);
    EXPECT_EQ(request[0], 0x57);
    EXPECT_EQ(request[1], a >> 8);
    EXPECT_EQ(request[2], a & 0xFF);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(request[3 + i], check[i]) << "confirmation copy at " << a;
      bytes.push_back(check[i]);
    }
  }
  return bytes;
}

// The header example: VHF, serial 123456, priority 5, home 12, scan 2 s / 3 s,
// sample period 1, time-out 12, power saving 3, beep off.
TEST(Packing, HeaderTravelsAsItsBinaryValues) {
  // "12" at entry 6 is decimal and travels as 0Ch, while "12" at entry 1 is hex and stays 12h.
  // "1<" at entry 8 holds one nibble per character, '<' being '0' + 12, which gives 1Ch.
  const std::vector<const char*> entries{"10", "12", "34", "56", "01", "05", "12", "23",
                                         "1<", "03", "E2", "00", "00", "00", "00", "00"};
  const std::vector<std::uint8_t> bytes{0x10, 0x12, 0x34, 0x56, 0x01, 0x05, 0x0C, 0x23,
                                        0x1C, 0x03, 0xE2, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Packed(BlankImageWith(0, entries), 0, 4), bytes);

  Image read{};
  for (unsigned a = 0; a < 16; a += 4) StoreBlock(read, a, {bytes[a], bytes[a + 1], bytes[a + 2], bytes[a + 3]});
  for (unsigned k = 0; k < 16; ++k) EXPECT_EQ(Text(read[k]), entries[k]) << k;
}

// The channel example: 148.0125 / 150.1375, CTCSS 88.5 Hz, DCS 023.
TEST(Packing, ChannelRecordTravelsAsItsBinaryValues) {
  const std::vector<const char*> entries{"D2", "09", "33", "48", "01", "25", "01", "37"};
  const std::vector<std::uint8_t> bytes{0xD2, 0x09, 0x33, 0x48, 0x01, 0x25, 0x01, 0x37};
  EXPECT_EQ(Packed(BlankImageWith(16, entries), 16, 2), bytes);

  Image read{};
  StoreBlock(read, 16, {0xD2, 0x09, 0x33, 0x48});
  StoreBlock(read, 20, {0x01, 0x25, 0x01, 0x37});
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(Text(read[16 + k]), entries[k]) << k;
}

TEST(Packing, SameValueStoredByAddress) {
  // 0xA3 at the hex byte 10, at the first byte of a record, at a nibble byte.
  Image read = BlankImage();
  StoreBlock(read, 8, {0x00, 0x00, 0xA3, 0x00});
  StoreBlock(read, 16, {0xA3, 0x00, 0x00, 0xA3});
  EXPECT_EQ(Text(read[10]), "A3");
  EXPECT_EQ(Text(read[16]), "A3");
  // Nibble text adds each nibble to '0', so Ah becomes ':' where hex text has 'A'.
  EXPECT_EQ(Text(read[19]), ":3");
  EXPECT_EQ(Text(read[8]), "00");
}

TEST(Packing, StoringTouchesOnlyItsFourEntries) {
  Image image = BlankImageWith(0, std::vector<const char*>(1024, "xy"));
  // Record 99 starts at 16 + 99 * 8 = 808; the neighbours at 807 and 812 must keep their marker.
  StoreBlock(image, 808, {0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(Text(image[807]), "xy");
  EXPECT_EQ(Text(image[808]), "12");
  EXPECT_EQ(Text(image[810]), "56");
  EXPECT_EQ(Text(image[811]), "78");  // record 99's +3: nibble text
  EXPECT_EQ(Text(image[812]), "xy");
}

TEST(Packing, LastBlockRequest) {
  Image image = BlankImageWith(808, {"C2", "00", "FF", "45"});
  WriteRequest request{};
  Block check{};
  BuildWriteRequest(image, 808, request, check);
  // Address 808 is 0328h, sent as 03h and 28h, and the block ends at 811, the last of 203 * 4
  // bytes.
  EXPECT_EQ(request, (WriteRequest{0x57, 0x03, 0x28, 0xC2, 0x00, 0xFF, 0x45}));
  EXPECT_EQ(check, (Block{0xC2, 0x00, 0xFF, 0x45}));
}

TEST(Framing, AddressBytesAndFirstByteCompare) {
  EXPECT_EQ(SHADDR(0x0328), 0x03);
  EXPECT_EQ(SLADDR(0x0328), 0x28);
  EXPECT_EQ(SHADDR(0x00FC), 0x00);
  EXPECT_EQ(SLADDR(0x00FC), 0xFC);
  // Blocks that agree in their first byte count as equal, whatever the other three hold.
  EXPECT_EQ(strcmp1({1, 2, 3, 4}, {1, 9, 9, 9}), 0);
  EXPECT_EQ(strcmp1({1, 2, 3, 4}, {2, 2, 3, 4}), 1);
}

}  // namespace
}  // namespace kb
