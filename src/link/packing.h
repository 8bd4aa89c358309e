// Conversion between the radio's memory bytes and the image entries: each
// byte travels as a binary value and is kept in the image as hex, decimal or
// nibble text, by its address.
#pragma once

#include <array>
#include <cstdint>

#include "model/program_data.h"

namespace kb {

using Image = std::array<EepEntry, kImageSize>;
using Block = std::array<std::uint8_t, 4>;
using WriteRequest = std::array<std::uint8_t, 7>;

enum class Encoding { Hex, Decimal, Nibble };

EepEntry EntryText(Encoding form, std::uint8_t value);
std::uint8_t EntryValue(Encoding form, const EepEntry& entry);

// The packing variant of the block at addr: 1 the header, 2 the first half
// of a channel record, 3 its second half.
int PackVariant(unsigned addr);

// Store the received block at adds into image entries adds to adds + 3.
void MakRevData1(Image& eep, unsigned adds, const Block& buf);
void MakRevData2(Image& eep, unsigned adds, const Block& buf);
void MakRevData3(Image& eep, unsigned adds, const Block& buf);
void StoreBlock(Image& eep, unsigned adds, const Block& buf);  // by PackVariant

// Build the write request for the block at adds in buf and copy its four
// data bytes into chbuf.
void MakSendData1(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf);
void MakSendData2(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf);
void MakSendData3(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf);
void BuildWriteRequest(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf);

}  // namespace kb
