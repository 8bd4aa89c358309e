// The block loops of both transfers: the link check, then every block from
// address 0 to the last, with their attempts and pacing. The Up Load and
// Down Load screens and the command line run the same loops and differ only
// in what they do around them (progress, what stops a transfer).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/protocol.h"
#include "model/program_data.h"

namespace kb {

// The last block: 8 * MaxChNo + 16.
unsigned LastBlock();
// The number of blocks, 0 to LastBlock().
int BlockCount();

// Radio memory bytes, by address.
using RadioMemory = std::array<std::uint8_t, kImageSize>;

enum class TransferEnd {
  Complete,
  NoAnswer,  // the link check was not answered
  Stopped,   // the caller stopped it before the block at `at`
  Failed,    // the block at `at` could not be read, or was not confirmed
};

struct TransferResult {
  TransferEnd end = TransferEnd::Complete;
  unsigned at = 0;
};

// What the caller does around the blocks; each may be left empty.
struct TransferHooks {
  std::function<void()> linked;             // the radio answered the link check
  std::function<bool()> stop;               // before each block: true stops there
  // After each block read or written; a write also reports the block that
  // was not confirmed, before the transfer stops there.
  std::function<void(unsigned addr)> done;
};

// Reads blocks 0 to LastBlock() into memory (the bytes at their addresses);
// what lies past a block that was not read is left as it was.
TransferResult ReadBlocks(RadioMemory& memory, const TransferHooks& hooks);
// Writes the image's blocks 0 to LastBlock(), each confirmed by its answer.
TransferResult WriteBlocks(const Image& image, const TransferHooks& hooks);

// The image entries of blocks 0 to LastBlock() from the memory bytes, each
// in the text form of its address.
void StoreMemory(Image& image, const RadioMemory& memory);
// The bytes the image's blocks 0 to LastBlock() stand for, as a write sends them.
RadioMemory MemoryOfImage(const Image& image);

// An address as the transfer texts show it: four hexadecimal digits ("01A4").
std::string Hex4(unsigned addr);

}  // namespace kb
