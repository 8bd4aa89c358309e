// The fast link's runs on a 9600-baud wire, in virtual time: answers taken
// as soon as they are complete, stray bytes found at the run's end and the
// run taken again with the rules of every exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/blocks.h"
#include "link/port.h"
#include "model/image_codec.h"
#include "protocol/protocol.h"
#include "support/link_fixture.h"

namespace kb {
namespace {

using sim::RadioSetup;

constexpr std::int64_t kChar = 1042;  // one character at 9600 baud, 8N1

class FastLinkRunTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    platform::Settings().fast_link = true;
    StartProgrammed();
  }
  void Open() {
    Port_init(1, 9600, 0, 0, 3);
    ASSERT_TRUE(Init_modem());
  }
  // The addresses of the requests of one kind (R or W) the radio heard.
  std::vector<unsigned> Requests(std::uint8_t kind) const {
    std::vector<unsigned> out;
    std::size_t size = static_cast<std::size_t>(protocol::RequestSize(kind));
    for (std::size_t i = 0; i + size <= line->sent.size(); ++i) {
      if (line->sent[i].value != kind) continue;
      out.push_back(static_cast<unsigned>(line->sent[i + 1].value << 8 | line->sent[i + 2].value));
      i += size - 1;
    }
    return out;
  }
};

TEST_F(FastLinkRunTest, FaultsEndAsWithTheRulesOfEveryExchange) {
  struct Case {
    const char* name;
    bool write;
    std::function<void(sim::RadioFaults&)> faults;
    TransferEnd end;
    unsigned at;
    std::size_t requests;  // of the transfer's kind
  };
  auto none = [](sim::RadioFaults&) {};
  const std::vector<Case> cases = {
      {"clean read", false, none, TransferEnd::Complete, 0, 406},
      {"clean write", true, none, TransferEnd::Complete, 0, 203},
      // The first run is one block: a radio that always sends a byte too
      // many is refused there, its fast try and every attempt.
      {"extra byte read", false, [](auto& f) { f.extra_byte = true; }, TransferEnd::Failed, 0,
       2 + 9 * 2},
      {"extra byte write", true, [](auto& f) { f.extra_byte = true; }, TransferEnd::Failed, 0,
       1 + 10},
      // Block C8h gets no answer in the run that began at C4h: the blocks
      // before it stand, C8h is taken again with every attempt, and the
      // transfer stops there, as it does without the fast link.
      {"silent after 101 requests, read", false, [](auto& f) { f.answer_limit = 101; },
       TransferEnd::Failed, 0xC8, 100 + 1 + 9 * 2},
      {"hang-up write", true, [](auto& f) { f.hangup_after = 61; }, TransferEnd::Disconnected,
       0xF0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line->sent.clear();
    ConnectPatterned(c.faults);
    Open();
    RadioMemory memory{};
    TransferResult r = c.write ? WriteBlocks(data.eepdata, {}) : ReadBlocks(memory, {});
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.at, c.at);
    EXPECT_EQ(Requests(c.write ? protocol::kWrite : protocol::kRead).size(), c.requests);
    Close_modem();
  }
}

TEST_F(FastLinkRunTest, StrayBytesCostARunTakenAgainAndNothingElse) {
  auto& radio = ConnectPatterned([](auto& f) {
    f.noise = 0.002;  // a stray byte now and then, after any byte of an echo or an answer
  });
  radio.setup.seed = 7;
  Open();
  RadioMemory memory{};
  std::int64_t start = LinkNowUs();
  ASSERT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  std::int64_t took = LinkNowUs() - start;
  for (unsigned a = 0; a <= LastBlock() + 3; ++a) ASSERT_EQ(memory[a], radio.memory[a]) << a;
  std::size_t reads = Requests(protocol::kRead).size();
  EXPECT_GT(reads, 406u) << "some runs were taken again";
  EXPECT_LT(reads, 406u + 6 * 32) << "only a few";
  EXPECT_GT(took, (406 * 7 + 14) * kChar);
  Close_modem();

  line->sent.clear();
  Open();
  ASSERT_EQ(WriteBlocks(data.eepdata, {}).end, TransferEnd::Complete);
  RadioMemory written = MemoryOfImage(data.eepdata);
  for (unsigned a = 0; a <= LastBlock() + 3; ++a) ASSERT_EQ(radio.memory[a], written[a]) << a;
  Close_modem();
}

// Behind an adaptor's 16 ms latency timer the byte too many after block 0's
// answer may come a burst later than the answer, as it may from a loaded
// machine. The link check's answer sets the bursts' beat, the radio's time
// to store a block where in it the answer ends: however they fall, the
// first run waits for that byte and the write stops at 0000 H.
TEST_F(FastLinkRunTest, AByteTooManyALatencyTickLateIsRefusedAtTheFirstBlock) {
  for (int write_ms = 0; write_ms < 16; ++write_ms) {
    SCOPED_TRACE("write time " + std::to_string(write_ms) + " ms");
    line->sent.clear();
    ConnectPatterned([](auto& f) { f.extra_byte = true; }).setup.write_ms = write_ms;
    line->latency_us = 16000;
    Open();
    // The command line's rules: their link check waits past the timer.
    TransferHooks hooks;
    hooks.rules = LinkRules::CommandLine;
    TransferResult r = WriteBlocks(data.eepdata, hooks);
    EXPECT_EQ(r.end, TransferEnd::Failed);
    EXPECT_EQ(r.at, 0u);
    std::vector<unsigned> asked = Requests(protocol::kWrite);
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](unsigned a) { return a == 0; }));
    Close_modem();
  }
  line->latency_us = 0;
}

// Block 0, the first run, gets a byte too many after each answer, and only
// the first time it is asked for: the write's one answer is taken at once,
// its extra byte seen in the quiet character after it; the read's first
// extra byte spoils the second request's count. Either way block 0 is taken
// again, counted once, and the transfer goes on.
TEST_F(FastLinkRunTest, AByteTooManyAfterAnAnswerHasTheBlockTakenAgain) {
  for (bool write : {true, false}) {
    SCOPED_TRACE(write ? "write" : "read");
    line->sent.clear();
    auto& radio = ConnectPatterned([](auto&) {});
    Open();
    std::vector<unsigned> done;
    TransferHooks hooks;
    int asked = 0;
    hooks.stop = [&] {
      ++asked;
      radio.setup.faults.extra_byte = asked == 1;
      return false;
    };
    hooks.done = [&](unsigned a) { done.push_back(a); };
    RadioMemory memory{};
    TransferResult r = write ? WriteBlocks(data.eepdata, hooks) : ReadBlocks(memory, hooks);
    ASSERT_EQ(r.end, TransferEnd::Complete);
    std::vector<unsigned> sent = Requests(write ? protocol::kWrite : protocol::kRead);
    std::vector<unsigned> first = write ? std::vector<unsigned>{0, 0, 4}
                                        : std::vector<unsigned>{0, 0, 0, 0, 4, 4};
    ASSERT_GE(sent.size(), first.size());
    EXPECT_EQ(std::vector<unsigned>(sent.begin(), sent.begin() + static_cast<long>(first.size())), first);
    EXPECT_EQ(sent.size(), (write ? 203u : 406u) + (write ? 1u : 2u));
    EXPECT_EQ(done.size(), static_cast<std::size_t>(BlockCount())) << "each block counted once";
    if (!write) {
      EXPECT_EQ(memory[0], radio.memory[0]);
    }
    Close_modem();
  }
}

TEST_F(FastLinkRunTest, AStopInARunEndsThereWithTheBlocksBeforeItDone) {
  ConnectPatterned([](auto&) {});
  Open();
  std::vector<unsigned> done;
  TransferHooks hooks;
  int asked = 0;
  hooks.stop = [&] { return ++asked == 10; };  // before block 9, in the second run
  hooks.done = [&](unsigned a) { done.push_back(a); };
  RadioMemory memory{};
  TransferResult r = ReadBlocks(memory, hooks);
  EXPECT_EQ(r.end, TransferEnd::Stopped);
  EXPECT_EQ(r.at, 9u * 4);
  EXPECT_EQ(done.size(), 9u);
  EXPECT_EQ(Requests(protocol::kRead).size(), 18u);
  Close_modem();
}

}  // namespace
}  // namespace kb
