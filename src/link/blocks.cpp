#include "link/blocks.h"

#include <algorithm>
#include <optional>

#include "link/framing.h"
#include "link/packing.h"
#include "link/port.h"
#include "platform/options.h"
#include "platform/text.h"

namespace kb {
namespace {

constexpr int kReadAttempts = 9;
constexpr int kWriteAttempts = 10;
// The fast link's runs after the first, which is one block, so that a radio
// that puts a byte too many after every answer is refused at the first block.
constexpr unsigned kRunBlocks = 16;
// The command line's: the answers a block's reading compares before it
// never read the same twice, and the requests it may ask without a whole
// answer (for a write, its attempts), as many as the editor's 9 attempts of
// two reads, enough to outlast a dead spell of a loose plug.
constexpr std::size_t kMostAnswers = 6;
constexpr int kMostUnanswered = 18;

// What became of a block.
enum class BlockEnd { Done, Failed, NeverSame };

BlockEnd EndOf(bool done) { return done ? BlockEnd::Done : BlockEnd::Failed; }

// One read request and its answer.
bool ReadOnce(unsigned addr, Block& block, std::int64_t& sent_at_us) {
  EmptyRing();
  send_addr(addr);
  sent_at_us = LinkNowUs();
  return WaitAnswer(protocol::kReadAnswerSize, block, sent_at_us);
}

// Two requests per attempt, whose answers must agree in all four bytes, up
// to 9 attempts.
bool ReadBlock(unsigned addr, Block& block) {
  for (int attempt = 0; attempt < kReadAttempts && !LineGone(); ++attempt) {
    Block second{};
    std::int64_t first_sent = 0, second_sent = 0;
    bool first_ok = ReadOnce(addr, block, first_sent);
    bool second_ok = ReadOnce(addr, second, second_sent);
    if (first_ok && second_ok) {
      if (block == second) return true;
      // The second request's remaining steps pass before the next attempt.
      WaitUntilUs(second_sent + kAnswerSteps * kAnswerStepUs);
    }
  }
  return false;
}

// Up to 10 attempts, each confirmed by the first answer byte.
bool WriteBlock(const WriteRequest& request, const Block& check) {
  for (int attempt = 0; attempt < kWriteAttempts && !LineGone(); ++attempt) {
    EmptyRing();
    SendWriteRequest(request);
    Block answer{};
    if (!WaitAnswer(protocol::kWriteAnswerSize, answer, LinkNowUs())) continue;
    if (strcmp1(answer, check) == 0) return true;
    EmptyRing();
  }
  return false;
}

// The fast run's exchanges: one try each, every answer taken at once; the
// bytes they were to bring are added up.
bool QuickExchange(int expected, Block& answer, std::uint64_t& expected_bytes) {
  expected_bytes += static_cast<std::uint64_t>(expected);
  return TakeAnswerAtOnce(expected, answer, LinkNowUs());
}

bool QuickRead(unsigned addr, Block& block, std::uint64_t& expected_bytes) {
  if (LineGone()) return false;
  Block second{};
  EmptyRing();
  send_addr(addr);
  if (!QuickExchange(protocol::kReadAnswerSize, block, expected_bytes)) return false;
  EmptyRing();
  send_addr(addr);
  return QuickExchange(protocol::kReadAnswerSize, second, expected_bytes) && block == second;
}

bool QuickWrite(const WriteRequest& request, const Block& check, std::uint64_t& expected_bytes) {
  if (LineGone()) return false;
  Block answer{};
  EmptyRing();
  SendWriteRequest(request);
  return QuickExchange(protocol::kWriteAnswerSize, answer, expected_bytes) &&
         strcmp1(answer, check) == 0;
}

// How the command line's exchanges take their answers; in a fast run each
// adds to brought the bytes it took, or whatever came for it when it gave up.
struct Exchanging {
  Taking taking = Taking::AtSteps;
  std::uint64_t* brought = nullptr;
};

Exchanging SureExchanging() {
  return {platform::Settings().fast_link ? Taking::WhenComplete : Taking::AtSteps, nullptr};
}

Heard Exchanged(int expected, int echo, Block& answer, const Exchanging& how,
                std::int64_t sent_at_us) {
  const std::uint64_t before = modem.received;
  Heard heard = AwaitWholeAnswer(expected, echo, how.taking, answer, sent_at_us);
  if (how.brought)
    *how.brought += heard == Heard::Whole ? static_cast<std::uint64_t>(expected) : modem.received - before;
  return heard;
}

Heard AskRead(unsigned addr, Block& answer, const Exchanging& how, ReadTally& tally) {
  EmptyRing();
  send_addr(addr);
  const std::int64_t sent = LinkNowUs();
  ++tally.requests;
  Heard heard = Exchanged(protocol::kReadAnswerSize, protocol::kReadRequestSize, answer, how, sent);
  switch (heard) {
    case Heard::Whole: tally.slowest_us = std::max(tally.slowest_us, LinkNowUs() - sent); break;
    case Heard::Missing: ++tally.missing; break;
    case Heard::Short: ++tally.short_answers; break;
    case Heard::Long: ++tally.long_answers; break;
  }
  return heard;
}

BlockRead ReadAgreed(unsigned addr, Block& block, const Exchanging& how, ReadTally& tally) {
  std::vector<Block> answers;
  for (int unanswered = 0; unanswered < kMostUnanswered && !LineGone();) {
    Block answer{};
    if (AskRead(addr, answer, how, tally) != Heard::Whole) {
      ++unanswered;
      continue;
    }
    if (std::find(answers.begin(), answers.end(), answer) != answers.end()) {
      block = answer;
      return BlockRead::Agreed;
    }
    if (!answers.empty()) ++tally.differing;
    answers.push_back(answer);
    if (answers.size() == kMostAnswers) return BlockRead::NeverSame;
  }
  return BlockRead::NoAnswer;
}

BlockEnd EndOf(BlockRead read) {
  switch (read) {
    case BlockRead::Agreed: return BlockEnd::Done;
    case BlockRead::NeverSame: return BlockEnd::NeverSame;
    case BlockRead::NoAnswer: break;
  }
  return BlockEnd::Failed;
}

bool WriteConfirmed(const WriteRequest& request, const Block& check, const Exchanging& how) {
  for (int attempt = 0; attempt < kMostUnanswered && !LineGone(); ++attempt) {
    EmptyRing();
    SendWriteRequest(request);
    Block answer{};
    if (Exchanged(protocol::kWriteAnswerSize, protocol::kWriteRequestSize, answer, how,
                  LinkNowUs()) == Heard::Whole &&
        strcmp1(answer, check) == 0)
      return true;
  }
  return false;
}

// What a transfer does with one block, in either of the link's ways.
struct BlockWork {
  // The block with every attempt its exchanges allow.
  std::function<BlockEnd(unsigned addr)> sure;
  // One try of the fast run; false at anything amiss.
  std::function<bool(unsigned addr, std::uint64_t& expected_bytes)> quick;
  // The block is done: keep what it brought.
  std::function<void(unsigned addr)> keep;
  // A write counts the block that failed before it stops.
  bool count_failed = false;
};

bool StopAsked(const TransferHooks& hooks) { return hooks.stop && hooks.stop(); }

void Done(const TransferHooks& hooks, unsigned addr) {
  if (hooks.done) hooks.done(addr);
}

TransferResult Result(TransferEnd end, unsigned at = 0) {
  TransferResult r;
  r.end = end;
  r.at = at;
  return r;
}

TransferResult Ended(TransferEnd end, unsigned at) {
  return Result(LineGone() ? TransferEnd::Disconnected : end, at);
}

// The blocks from first to last the sure way; Complete when all were done.
TransferResult SureBlocks(const TransferHooks& hooks, const BlockWork& work, unsigned first,
                          unsigned last, bool may_stop) {
  for (unsigned a = first; a <= last; a += protocol::kBlockSize) {
    if (may_stop && StopAsked(hooks)) return Result(TransferEnd::Stopped, a);
    BlockEnd end = work.sure(a);
    bool ok = end == BlockEnd::Done;
    if (ok) work.keep(a);
    if (ok || work.count_failed) Done(hooks, a);
    if (!ok) {
      TransferResult r = Ended(TransferEnd::Failed, a);
      r.never_same = r.end == TransferEnd::Failed && end == BlockEnd::NeverSame;
      return r;
    }
  }
  return Result(TransferEnd::Complete);
}

// One run of the fast link from block first; next is where the following
// run starts. Complete when the run's blocks are done.
TransferResult FastRun(const TransferHooks& hooks, const BlockWork& work, unsigned first,
                       unsigned count, unsigned last, unsigned& next) {
  const std::uint64_t since = modem.received;
  std::uint64_t expected_bytes = 0;
  unsigned end = std::min(last + protocol::kBlockSize, first + count * protocol::kBlockSize);
  bool clean = true;
  std::optional<unsigned> stopped;
  unsigned a = first;
  for (; a < end; a += protocol::kBlockSize) {
    if (StopAsked(hooks)) {
      stopped = a;
      break;
    }
    if (!work.quick(a, expected_bytes)) {
      clean = false;
      break;
    }
  }
  if (LineGone()) return Result(TransferEnd::Disconnected, a);
  // The blocks the run took: up to where it stopped, or all that it was to
  // take again after a fault.
  unsigned taken_end = stopped ? *stopped : end;
  next = end;
  if (taken_end == first) return stopped ? Result(TransferEnd::Stopped, first) : Result(TransferEnd::Complete);
  const std::int64_t quiet_us = first == 0 ? kQuietUs : platform::CharTimeUs(modem.format);
  if (clean && NothingMoreCame(since, expected_bytes, quiet_us)) {
    for (unsigned b = first; b < taken_end; b += protocol::kBlockSize) {
      work.keep(b);
      Done(hooks, b);
    }
  } else {
    SettleLine();
    TransferResult r = SureBlocks(hooks, work, first, taken_end - protocol::kBlockSize, !stopped);
    if (r.end != TransferEnd::Complete) return r;
  }
  if (stopped) return Result(TransferEnd::Stopped, *stopped);
  return Result(TransferEnd::Complete);
}

bool LinkCheck(const TransferHooks& hooks) {
  return hooks.rules == LinkRules::CommandLine ? PatientLinkCheck() : send_v() != 0;
}

// Blocks 0 to last.
TransferResult RunBlocks(const TransferHooks& hooks, const BlockWork& work, unsigned last) {
  if (!LinkCheck(hooks)) return Ended(TransferEnd::NoAnswer, 0);
  if (hooks.linked) hooks.linked();
  if (!platform::Settings().fast_link) return SureBlocks(hooks, work, 0, last, true);
  for (unsigned a = 0, count = 1; a <= last; count = kRunBlocks) {
    TransferResult r = FastRun(hooks, work, a, count, last, a);
    if (r.end != TransferEnd::Complete) return r;
  }
  return Result(TransferEnd::Complete);
}

}  // namespace

unsigned LastBlock() { return static_cast<unsigned>(8 * data.MaxChNo + 16); }

int BlockCount() { return static_cast<int>(LastBlock() / protocol::kBlockSize) + 1; }

TransferResult ReadBlocks(RadioMemory& memory, const TransferHooks& hooks) {
  return ReadBlocksUpTo(LastBlock(), memory, hooks);
}

BlockRead ReadBlockAgreed(unsigned addr, Block& block, ReadTally& tally) {
  return ReadAgreed(addr, block, SureExchanging(), tally);
}

TransferResult ReadBlocksUpTo(unsigned last, RadioMemory& memory, const TransferHooks& hooks) {
  RadioMemory taken{};
  std::vector<int> requests(last / protocol::kBlockSize + 1);
  auto take = [&](unsigned a, const Block& block) {
    for (unsigned i = 0; i < block.size(); ++i) taken[a + i] = block[i];
  };
  BlockWork work;
  if (hooks.rules == LinkRules::CommandLine) {
    auto read = [&](unsigned a, const Exchanging& how) {
      Block block{};
      ReadTally tally;
      BlockRead r = ReadAgreed(a, block, how, tally);
      requests[a / protocol::kBlockSize] += tally.requests;
      if (r == BlockRead::Agreed) take(a, block);
      return r;
    };
    work.sure = [=](unsigned a) { return EndOf(read(a, SureExchanging())); };
    work.quick = [=](unsigned a, std::uint64_t& expected_bytes) {
      return read(a, {Taking::AtOnce, &expected_bytes}) == BlockRead::Agreed;
    };
  } else {
    work.sure = [&](unsigned a) {
      Block block{};
      if (!ReadBlock(a, block)) return BlockEnd::Failed;
      take(a, block);
      return BlockEnd::Done;
    };
    work.quick = [&](unsigned a, std::uint64_t& expected_bytes) {
      Block block{};
      if (!QuickRead(a, block, expected_bytes)) return false;
      take(a, block);
      return true;
    };
  }
  work.keep = [&](unsigned a) {
    for (unsigned i = 0; i < protocol::kBlockSize; ++i) memory[a + i] = taken[a + i];
  };
  TransferResult result = RunBlocks(hooks, work, last);
  for (std::size_t b = 0; b < requests.size(); ++b) {
    if (requests[b] > 2) result.read_again.push_back(static_cast<unsigned>(b) * protocol::kBlockSize);
  }
  return result;
}

TransferResult WriteBlocks(const Image& image, const TransferHooks& hooks) {
  const bool command_line = hooks.rules == LinkRules::CommandLine;
  BlockWork work;
  work.sure = [&](unsigned a) {
    WriteRequest request{};
    Block check{};
    BuildWriteRequest(image, a, request, check);
    return EndOf(command_line ? WriteConfirmed(request, check, SureExchanging())
                              : WriteBlock(request, check));
  };
  work.quick = [&](unsigned a, std::uint64_t& expected_bytes) {
    WriteRequest request{};
    Block check{};
    BuildWriteRequest(image, a, request, check);
    return command_line ? WriteConfirmed(request, check, {Taking::AtOnce, &expected_bytes})
                        : QuickWrite(request, check, expected_bytes);
  };
  work.keep = [](unsigned) {};
  work.count_failed = true;
  return RunBlocks(hooks, work, LastBlock());
}

void StoreMemory(Image& image, const RadioMemory& memory) {
  for (unsigned a = 0; a <= LastBlock(); a += protocol::kBlockSize) {
    Block block{};
    for (unsigned i = 0; i < block.size(); ++i) block[i] = memory[a + i];
    StoreBlock(image, a, block);
  }
}

RadioMemory MemoryOfImage(const Image& image) {
  RadioMemory memory{};
  for (unsigned a = 0; a <= LastBlock(); a += protocol::kBlockSize) {
    WriteRequest request{};
    Block block{};
    BuildWriteRequest(image, a, request, block);
    for (unsigned i = 0; i < block.size(); ++i) memory[a + i] = block[i];
  }
  return memory;
}

std::string Hex4(unsigned addr) { return platform::HexText(addr & 0xFFFF, 4); }

}  // namespace kb
