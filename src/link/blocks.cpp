#include "link/blocks.h"

#include "link/framing.h"
#include "link/packing.h"
#include "link/port.h"
#include "platform/text.h"

namespace kb {
namespace {

constexpr int kReadAttempts = 9;
constexpr int kWriteAttempts = 10;

// One read request and its answer.
bool ReadOnce(unsigned addr, Block& block, std::int64_t& sent_at_us) {
  EmptyRing();
  send_addr(addr);
  sent_at_us = LinkNowUs();
  return WaitAnswer(protocol::kReadAnswerSize, block, sent_at_us);
}

// Two requests per attempt, whose answers must agree, up to 9 attempts.
bool ReadBlock(unsigned addr, Block& block) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    Block second{};
    std::int64_t first_sent = 0, second_sent = 0;
    bool first_ok = ReadOnce(addr, block, first_sent);
    bool second_ok = ReadOnce(addr, second, second_sent);
    if (first_ok && second_ok) {
      if (strcmp1(block, second) == 0) return true;
      // The second request's remaining steps pass before the next attempt.
      WaitUntilUs(second_sent + kAnswerSteps * kAnswerStepUs);
    }
  }
  return false;
}

// Up to 10 attempts, each confirmed by the first answer byte.
bool WriteBlock(const WriteRequest& request, const Block& check) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    EmptyRing();
    SendWriteRequest(request);
    Block answer{};
    if (!WaitAnswer(protocol::kWriteAnswerSize, answer, LinkNowUs())) continue;
    if (strcmp1(answer, check) == 0) return true;
    EmptyRing();
  }
  return false;
}

bool Linked(const TransferHooks& hooks) {
  if (!send_v()) return false;
  if (hooks.linked) hooks.linked();
  return true;
}

bool StopAsked(const TransferHooks& hooks) { return hooks.stop && hooks.stop(); }

void Done(const TransferHooks& hooks, unsigned addr) {
  if (hooks.done) hooks.done(addr);
}

}  // namespace

unsigned LastBlock() { return static_cast<unsigned>(8 * data.MaxChNo + 16); }

int BlockCount() { return static_cast<int>(LastBlock() / protocol::kBlockSize) + 1; }

TransferResult ReadBlocks(RadioMemory& memory, const TransferHooks& hooks) {
  if (!Linked(hooks)) return {TransferEnd::NoAnswer};
  for (unsigned a = 0;; a += protocol::kBlockSize) {
    if (StopAsked(hooks)) return {TransferEnd::Stopped, a};
    Block block{};
    if (!ReadBlock(a, block)) return {TransferEnd::Failed, a};
    for (unsigned i = 0; i < block.size(); ++i) memory[a + i] = block[i];
    Done(hooks, a);
    if (a == LastBlock()) return {TransferEnd::Complete};
  }
}

TransferResult WriteBlocks(const Image& image, const TransferHooks& hooks) {
  if (!Linked(hooks)) return {TransferEnd::NoAnswer};
  for (unsigned a = 0;; a += protocol::kBlockSize) {
    if (StopAsked(hooks)) return {TransferEnd::Stopped, a};
    WriteRequest request{};
    Block check{};
    BuildWriteRequest(image, a, request, check);
    bool confirmed = WriteBlock(request, check);
    Done(hooks, a);
    if (!confirmed) return {TransferEnd::Failed, a};
    if (a == LastBlock()) return {TransferEnd::Complete};
  }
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
