#include "link/blocks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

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
// The quiet after that first block: past a USB adaptor's latency timer
// (16 ms), with room for a loaded machine.
constexpr std::int64_t kFirstRunQuietUs = 30000;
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
  // The answer is recognised by an exact byte count, so leftovers of an earlier request would
  // spoil it.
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

// How the command line's exchanges take their answers; each adds to
// brought, where there is one, the bytes its answer was to bring.
struct Exchanging {
  Taking taking = Taking::AtSteps;
  std::uint64_t* brought = nullptr;
};

Exchanging SureExchanging() {
  return {platform::Settings().fast_link ? Taking::WhenComplete : Taking::AtSteps, nullptr};
}

// The request's echo is compared where the link check's came back right:
// an adaptor that echoes every byte wrong is still worked with, its echo
// skipped.
std::span<const std::uint8_t> EchoToCompare(std::span<const std::uint8_t> request) {
  return link_check_seen.echo == EchoSeen::Right ? request : std::span<const std::uint8_t>();
}

Heard Exchanged(const AnswerShape& shape, std::span<const std::uint8_t> request, Block& answer,
                const Exchanging& how, std::int64_t sent_at_us) {
  Heard heard = AwaitWholeAnswer(shape, how.taking, EchoToCompare(request), answer, sent_at_us);
  if (how.brought) *how.brought += static_cast<std::uint64_t>(shape.expected);
  return heard;
}

Heard AskRead(unsigned addr, Block& answer, const Exchanging& how, ReadTally& tally) {
  const std::array<std::uint8_t, protocol::kReadRequestSize> request{
      protocol::kRead, SHADDR(static_cast<int>(addr)), SLADDR(static_cast<int>(addr))};
  EmptyRing();
  send_addr(addr);
  const std::int64_t sent = LinkNowUs();
  ++tally.requests;
  Heard heard = Exchanged(kReadAnswer, request, answer, how, sent);
  switch (heard) {
    case Heard::Whole: tally.slowest_us = std::max(tally.slowest_us, LinkNowUs() - sent); break;
    case Heard::Missing: ++tally.missing; break;
    case Heard::Short: ++tally.short_answers; break;
    case Heard::Long: ++tally.long_answers; break;
    case Heard::WrongEcho: ++tally.wrong_echoes; break;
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
    if (Exchanged(kWriteAnswer, request, answer, how, LinkNowUs()) == Heard::Whole &&
        strcmp1(answer, check) == 0)
      return true;
  }
  return false;
}

// A block taken again by the command line's rules after a fast run went
// wrong: the sure way, and then 50 ms of quiet must show that no byte came
// past its answers, up to three times.
BlockEnd TakenAgain(const std::function<BlockEnd(const Exchanging&)>& take) {
  constexpr int kTimes = 3;
  for (int i = 0; i < kTimes && !LineGone(); ++i) {
    const std::uint64_t since = modem.received;
    std::uint64_t brought = 0;
    Exchanging how = SureExchanging();
    how.brought = &brought;
    BlockEnd end = take(how);
    if (end != BlockEnd::Done) return end;
    if (NothingMoreCame(since, brought, kQuietUs)) return BlockEnd::Done;
    SettleLine();
  }
  return BlockEnd::Failed;
}

// What a transfer does with one block, in either of the link's ways.
struct BlockWork {
  // The block with every attempt its exchanges allow.
  std::function<BlockEnd(unsigned addr)> sure;
  // One try of the fast run, adding to expected_bytes what its exchanges
  // were to bring; false at anything amiss.
  std::function<bool(unsigned addr, std::uint64_t& expected_bytes)> quick;
  // The block taken again after a fast run went wrong; sure when empty.
  std::function<BlockEnd(unsigned addr)> again;
  // The block is done: keep what it brought.
  std::function<void(unsigned addr)> keep;
  // A write counts the block that failed before it stops.
  bool count_failed = false;
};

// Calling an empty std::function throws, so an unset hook is tested first and counts as "go on".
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

// The blocks from first to last, each taken by take; Complete when all
// were done.
TransferResult SureBlocks(const TransferHooks& hooks, const BlockWork& work,
                          const std::function<BlockEnd(unsigned)>& take, unsigned first,
                          unsigned last, bool may_stop) {
  for (unsigned a = first; a <= last; a += protocol::kBlockSize) {
    if (may_stop && StopAsked(hooks)) return Result(TransferEnd::Stopped, a);
    BlockEnd end = take(a);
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

// Keeps and counts the blocks from first to before end.
void KeepBlocks(const TransferHooks& hooks, const BlockWork& work, unsigned first, unsigned end) {
  for (unsigned b = first; b < end; b += protocol::kBlockSize) {
    work.keep(b);
    Done(hooks, b);
  }
}

// Blocks 0 to last with the fast link. What came is counted against what
// the exchanges were to bring: after the first run, a lone block, once the
// line has been quiet for 30 ms, and at a fault for 50 ms, so that a radio that sends
// a byte too many after every answer is refused at the first block however
// late the byte comes (a latency timer, a loaded machine); after each other
// run once it has been quiet for a character. A run is kept only when the
// check after the next one passed too, as a byte too many after its last
// answer may come late; a check that fails has the run and the one before
// it taken again, block by block. At a fault that came with no byte too
// many only the blocks from the fault on are taken again.
TransferResult FastBlocks(const TransferHooks& hooks, const BlockWork& work, unsigned last) {
  const auto& again = work.again ? work.again : work.sure;
  const std::int64_t char_us = platform::CharTimeUs(modem.format);
  std::uint64_t since = modem.received, expected = 0;
  std::optional<unsigned> pending;  // where the blocks taken but not yet kept begin
  auto retake = [&](unsigned first, unsigned end, bool may_stop) {
    SettleLine();
    TransferResult r = end > first ? SureBlocks(hooks, work, again, first, end - protocol::kBlockSize, may_stop)
                                   : Result(TransferEnd::Complete);
    pending.reset();
    since = modem.received;
    expected = 0;
    return r;
  };
  // The blocks from first to before end, taken by the runs: kept when
  // nothing more came than the exchanges were to bring, else taken again.
  auto settle = [&](unsigned first, unsigned end, std::int64_t quiet_us, bool may_stop) {
    if (end <= first) return Result(TransferEnd::Complete);
    if (!NothingMoreCame(since, expected, quiet_us)) return retake(first, end, may_stop);
    KeepBlocks(hooks, work, first, end);
    pending.reset();
    return Result(TransferEnd::Complete);
  };
  for (unsigned a = 0, count = 1; a <= last; count = kRunBlocks) {
    const unsigned end = std::min(last + protocol::kBlockSize, a + count * protocol::kBlockSize);
    bool clean = true;
    std::optional<unsigned> stopped;
    unsigned b = a;
    for (; b < end; b += protocol::kBlockSize) {
      if (StopAsked(hooks)) {
        stopped = b;
        break;
      }
      if (!work.quick(b, expected)) {
        clean = false;
        break;
      }
    }
    if (LineGone()) return Result(TransferEnd::Disconnected, b);
    const unsigned first = pending.value_or(a);
    if (stopped) {
      TransferResult r = settle(first, *stopped, kQuietUs, false);
      return r.end == TransferEnd::Complete ? Result(TransferEnd::Stopped, *stopped) : r;
    }
    if (clean && NothingMoreCame(since, expected, a == 0 ? kFirstRunQuietUs : char_us)) {
      if (pending) KeepBlocks(hooks, work, *pending, a);
      pending = a;
    } else {
      // At a fault the blocks before it stand if no byte came too many
      // once the line is quiet; the rest of the run is taken again.
      unsigned from = first;
      if (!clean && NothingMoreCame(since, expected, kQuietUs)) {
        KeepBlocks(hooks, work, first, b);
        from = b;
      }
      if (TransferResult r = retake(from, end, true); r.end != TransferEnd::Complete) return r;
    }
    a = end;
  }
  if (pending) KeepBlocks(hooks, work, *pending, last + protocol::kBlockSize);
  return Result(TransferEnd::Complete);
}

bool LinkCheck(const TransferHooks& hooks) {
  return hooks.rules == LinkRules::CommandLine ? PatientLinkCheck() : send_v() != 0;
}

// Blocks 0 to last.
TransferResult RunBlocks(const TransferHooks& hooks, const BlockWork& work, unsigned last) {
  if (!LinkCheck(hooks)) return Ended(TransferEnd::NoAnswer, 0);
  if (hooks.linked) hooks.linked();
  if (!platform::Settings().fast_link) return SureBlocks(hooks, work, work.sure, 0, last, true);
  return FastBlocks(hooks, work, last);
}

}  // namespace

// This is a multiple of 4 for any MaxChNo, so loops stepping by kBlockSize from 0 meet it exactly
// and can end on equality.
unsigned LastBlock() { return static_cast<unsigned>(8 * data.MaxChNo + 16); }

// For 99 channels this is 808 / 4 + 1 = 203; the 1 counts the block at address 0.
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
    work.again = [=](unsigned a) {
      return TakenAgain([&](const Exchanging& how) { return EndOf(read(a, how)); });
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
  if (command_line) {
    work.again = [&](unsigned a) {
      WriteRequest request{};
      Block check{};
      BuildWriteRequest(image, a, request, check);
      return TakenAgain([&](const Exchanging& how) { return EndOf(WriteConfirmed(request, check, how)); });
    };
  }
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
    // Only the data bytes are kept here; the request is built and dropped. Memory past the last
    // block stays zero.
    BuildWriteRequest(image, a, request, block);
    for (unsigned i = 0; i < block.size(); ++i) memory[a + i] = block[i];
  }
  return memory;
}

std::string Hex4(unsigned addr) { return platform::HexText(addr & 0xFFFF, 4); }

}  // namespace kb
