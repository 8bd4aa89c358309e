// The block loops of both transfers: the link check, then every block from
// address 0 to the last, with their attempts and pacing. The Up Load and
// Down Load screens and the command line run the same loops and differ only
// in what they do around them (progress, what stops a transfer).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  Disconnected,  // the adaptor went away at the block at `at`
};

struct TransferResult {
  TransferEnd end = TransferEnd::Complete;
  unsigned at = 0;
  bool never_same = false;  // Failed: answers came, but no two of them agreed
  // A read's blocks that took more than two requests, by address.
  std::vector<unsigned> read_again;
};

// Whose rules the exchanges keep: the editor's, as Up Load and Down Load
// have them, or the command line's, which ride out a poor line: a link
// check that outlasts a dead spell (PatientLinkCheck), every block read
// until two answers agree in all four bytes (ReadBlockAgreed), a write
// asked again up to 18 times, an answer that cannot come whole given up
// once the line is quiet, and an answer whose echo differs from the
// request refused where the adaptor's echo of the link check was right
// (AwaitWholeAnswer).
enum class LinkRules { Editor, CommandLine };

// What the caller does around the blocks; each may be left empty.
struct TransferHooks {
  std::function<void()> linked;             // the radio answered the link check
  std::function<bool()> stop;               // before each block: true stops there
  // After each block read or written; a write also reports the block that
  // was not confirmed, before the transfer stops there.
  std::function<void(unsigned addr)> done;
  LinkRules rules = LinkRules::Editor;
};

// What a block's reading met.
struct ReadTally {
  int requests = 0;
  int missing = 0;        // nothing came after the echo, or not even the echo
  int short_answers = 0;  // part of an answer
  int long_answers = 0;   // a byte or more too many
  int wrong_echoes = 0;   // whole in length, but the echo differs from the request
  int differing = 0;      // whole answers that agreed with none before them
  std::int64_t slowest_us = 0;  // the longest from a request to its whole answer
};

enum class BlockRead { Agreed, NeverSame, NoAnswer };

// The command line's read of the block at addr, on an open port whose link
// check was answered: read requests until two whole answers agree in all
// four bytes, which go into block. After 6 answers of which no two agree
// the block is NeverSame; after 18 requests without a whole answer (a dead
// spell costs a few), NoAnswer. Each answer is taken at the 10 ms steps, or
// with the fast link once complete and settled. tally adds up what came.
BlockRead ReadBlockAgreed(unsigned addr, Block& block, ReadTally& tally);

// Reads blocks 0 to LastBlock() into memory (the bytes at their addresses);
// what lies past a block that was not read is left as it was.
//
// With the fast link the blocks go in runs: every answer is taken the moment
// its bytes are there, and a quiet wait after the run's last answer shows
// whether a byte came that no answer had room for: 30 ms after the first
// run, a lone block, so that a radio that always sends a byte too many is
// refused there though the byte comes late; one character after the others.
// If a byte too many came, or anything else was amiss, the run's blocks
// (and, for a byte too many, the run's before) are taken again with the
// rules of every exchange, as if the fast run had not been.
TransferResult ReadBlocks(RadioMemory& memory, const TransferHooks& hooks);
// The same for blocks 0 to last only (a multiple of the block size).
TransferResult ReadBlocksUpTo(unsigned last, RadioMemory& memory, const TransferHooks& hooks);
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
