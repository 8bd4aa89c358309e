/*
 * Checks single exchanges with a simulated radio in virtual time: the link check, a four-byte read
 * and a four-byte write. Tests attach a radio model with chosen faults and timing, open the port,
 * make the exchange, and compare the result, the data and the exact microseconds taken. The line
 * echoes what is sent, so a wait has to cover the echo and the answer, which is where the expected
 * times come from. Tests that connect twice in one body close the port in between.
 */
#include <gtest/gtest.h>

#include "link/framing.h"
#include "link/port.h"
#include "support/link_fixture.h"

namespace kb {
namespace {

using sim::RadioFaults;
using sim::RadioSetup;

// Start, eight data bits and stop are 10 bits, and 10 / 9600 s is 1041.7 us, rounded to 1042.
constexpr std::int64_t kChar = 1042;  // one character at 9600 baud, 8N1

// Read and Write empty the ring before they send, so bytes left from an earlier exchange cannot
// count towards the answer. Sent() leaves out what was on the line before Open finished.
class FramingTest : public test::LinkTest {
 protected:
  void Open() {
    Port_init(1, 9600, 0, 0, 3);
    ASSERT_TRUE(Init_modem());
    first_sent_ = line->sent.size();
  }
  // One read exchange as the transfers make it: how long it took, and the block.
  bool Read(unsigned addr, Block& block, std::int64_t& took_us) {
    EmptyRing();
    send_addr(addr);
    // Timing starts once the request is handed over, and WaitAnswer gets the same moment to
    // measure its steps from.
    std::int64_t sent = LinkNowUs();
    bool ok = WaitAnswer(protocol::kReadAnswerSize, block, sent);
    took_us = LinkNowUs() - sent;
    return ok;
  }
  bool Write(const WriteRequest& request, Block& answer, std::int64_t& took_us) {
    EmptyRing();
    SendWriteRequest(request);
    std::int64_t sent = LinkNowUs();
    bool ok = WaitAnswer(protocol::kWriteAnswerSize, answer, sent);
    took_us = LinkNowUs() - sent;
    return ok;
  }
  std::vector<std::uint8_t> Sent() const { return SentBytes(first_sent_); }

  std::size_t first_sent_ = 0;
};

TEST_F(FramingTest, LinkCheck) {
  struct Case {
    const char* name;
    bool connected;
    RadioFaults faults;
    std::uint8_t result;
    int tries;
  };
  RadioFaults echo_only;
  echo_only.answer_limit = 0;  // the adaptor echoes, the radio says nothing
  RadioFaults wrong_echo;
  wrong_echo.wrong_echo = true;
  RadioFaults extra;
  extra.extra_byte = true;
  for (const auto& c : std::vector<Case>{
           {"healthy", true, {}, 1, 1},
           {"no radio on the line", false, {}, 0, 10},
           {"echo but no 11h", true, echo_only, 0, 10},
           {"echo is not compared", true, wrong_echo, 1, 1},
           {"bytes after the 11h do not matter", true, extra, 1, 1},
       }) {
    SCOPED_TRACE(c.name);
    RadioSetup setup;
    setup.faults = c.faults;
    setup.wire_timing = true;
    Connect(setup);
    line->connected = c.connected;
    Open();
    std::int64_t start = LinkNowUs();
    EXPECT_EQ(send_v(), c.result);
    // A try sends one 56h, so the sent bytes give the number of tries: one on success, ten when no
    // 11h comes.
    EXPECT_EQ(Sent(), std::vector<std::uint8_t>(static_cast<std::size_t>(c.tries), 0x56));
    // Each try: 1 ms, then the 56h, then 3 ms for the answer.
    EXPECT_EQ(LinkNowUs() - start, c.tries * 4000);
    Close_modem();
  }
}

TEST_F(FramingTest, ReadAnswerIsTakenAtTheFirstStepAfterIt) {
  RadioSetup setup;
  setup.wire_timing = true;
  auto& radio = Connect(setup);
  for (int i = 0; i < 4; ++i) radio.memory[0x24 + i] = static_cast<std::uint8_t>(0xA0 + i);
  Open();
  Block block{};
  std::int64_t took = 0;
  ASSERT_TRUE(Read(0x24, block, took));
  EXPECT_EQ(block, (Block{0xA0, 0xA1, 0xA2, 0xA3}));
  // Three echoed bytes and four of data take 7 * 1042 = 7294 us, so the step at 10 ms finds them.
  EXPECT_EQ(took, 10000);  // the answer is complete after 7 characters
  EXPECT_EQ(Sent(), (std::vector<std::uint8_t>{0x52, 0x00, 0x24}));
  EXPECT_EQ(WaitingBytes(), 0);
}

TEST_F(FramingTest, WriteAnswerIsTakenAtTheSecondStep) {
  RadioSetup setup;
  setup.wire_timing = true;
  auto& radio = Connect(setup);
  Open();
  Block answer{};
  std::int64_t took = 0;
  ASSERT_TRUE(Write({0x57, 0x01, 0x20, 9, 8, 7, 6}, answer, took));
  EXPECT_EQ(answer, (Block{9, 8, 7, 6}));
  // Seven echoed bytes and four of answer take 11 * 1042 = 11462 us, which misses the step at 10
  // ms.
  EXPECT_EQ(took, 20000);  // 11 characters: past the first step
  EXPECT_EQ(radio.memory[0x120], 9);
  EXPECT_EQ(radio.memory[0x123], 6);
}

// One byte too many fails just as silence does, and only after the full 200 ms, with or without
// wire timing.
TEST_F(FramingTest, AnswersThatAreNoAnswers) {
  struct Case {
    const char* name;
    RadioFaults faults;
    bool connected;
  };
  RadioFaults extra;
  extra.extra_byte = true;
  RadioFaults echo_only;
  echo_only.answer_limit = 0;
  for (const auto& c : std::vector<Case>{
           {"one byte too many", extra, true},
           {"echo only", echo_only, true},
           {"nothing at all", {}, false},
       }) {
    SCOPED_TRACE(c.name);
    for (bool wire : {false, true}) {
      RadioSetup setup;
      setup.faults = c.faults;
      setup.wire_timing = wire;
      Connect(setup);
      line->connected = c.connected;
      Open();
      Block block{0xEE, 0xEE, 0xEE, 0xEE};
      std::int64_t took = 0;
      EXPECT_FALSE(Read(0, block, took));
      EXPECT_EQ(took, 200000);
      EXPECT_FALSE(Write({0x57, 0, 0, 1, 2, 3, 4}, block, took));
      EXPECT_EQ(took, 200000);
      Close_modem();
    }
  }
}

TEST_F(FramingTest, StepsKeepToTheirDeadlinesWhenWaitsEndLate) {
  Connect();
  line->connected = false;
  Open();
  // Each wait ends 700 us late. The steps are set from the time of sending, so only the last delay
  // shows; steps set from the previous wake-up would add up to 214 ms.
  line->late_us = 700;
  Block block{};
  std::int64_t took = 0;
  EXPECT_FALSE(Read(0, block, took));
  EXPECT_EQ(took, 200000 + 700);  // not 20 steps of 10.7 ms
}

TEST_F(FramingTest, TheEchoIsSkippedByCount) {
  RadioSetup setup;
  // The echo differs from what was sent, yet both exchanges return the right data: its length
  // counts, not its content.
  setup.faults.wrong_echo = true;
  auto& radio = Connect(setup);
  radio.memory[8] = 0x5A;
  Open();
  Block block{};
  std::int64_t took = 0;
  ASSERT_TRUE(Read(8, block, took));
  EXPECT_EQ(block[0], 0x5A);
  ASSERT_TRUE(Write({0x57, 0, 8, 1, 2, 3, 4}, block, took));
  EXPECT_EQ(block, (Block{1, 2, 3, 4}));
}

TEST_F(FramingTest, ALateByteDoesNotSpoilAnAnswerAlreadyTaken) {
  auto& radio = Connect();
  Open();
  // A late byte behind the answer, after the step that takes it.
  EmptyRing();
  send_addr(0);
  radio.line.push_back({LinkNowUs() + 15000, 0x77});
  Block block{};
  ASSERT_TRUE(WaitAnswer(protocol::kReadAnswerSize, block, LinkNowUs()));
  WaitUntilUs(LinkNowUs() + 20000);
  EXPECT_EQ(block, (Block{0, 0, 0, 0}));
  // The byte stays in the ring until something empties it, which is why Read and Write start with
  // EmptyRing.
  EXPECT_EQ(WaitingBytes(), 1);
}

class FastLinkTest : public FramingTest {
 protected:
  void SetUp() override {
    FramingTest::SetUp();
    platform::Settings().fast_link = true;
  }
};

TEST_F(FastLinkTest, AnswersAreTakenOneCharacterAfterTheyAreComplete) {
  RadioSetup setup;
  setup.wire_timing = true;
  auto& radio = Connect(setup);
  radio.memory[4] = 0x33;
  Open();
  Block block{};
  std::int64_t took = 0;
  ASSERT_TRUE(Read(4, block, took));
  EXPECT_EQ(block[0], 0x33);
  // Seven characters of echo and data plus one of quiet are 8336 us, instead of the step at 10 ms.
  EXPECT_EQ(took, 8 * kChar);
  ASSERT_TRUE(Write({0x57, 0, 4, 1, 2, 3, 4}, block, took));
  EXPECT_EQ(took, 12 * kChar);

  // The link check's 11h is complete after two characters; a third would
  // end past its 3 ms, so the check takes its full time.
  std::int64_t start = LinkNowUs();
  EXPECT_EQ(send_v(), 1);
  EXPECT_EQ(LinkNowUs() - start, 4000);
}

TEST_F(FastLinkTest, TheRadiosWriteTimeIsWaitedFor) {
  RadioSetup setup;
  setup.wire_timing = true;
  // The 30 ms of silence between echo and answer is far longer than the one quiet character that
  // ends a complete answer, so quiet must not end the wait while bytes are still lacking.
  setup.write_ms = 30;
  Connect(setup);
  Open();
  Block block{};
  std::int64_t took = 0;
  ASSERT_TRUE(Write({0x57, 0, 4, 1, 2, 3, 4}, block, took));
  // The echo is there after 7 characters, the answer 30 ms and 4 characters later.
  EXPECT_EQ(took, 30000 + 12 * kChar);
}

TEST_F(FastLinkTest, KeepsEveryRuleOfTheExchange) {
  RadioSetup setup;
  setup.wire_timing = true;
  setup.faults.extra_byte = true;
  Connect(setup);
  Open();
  Block block{};
  std::int64_t took = 0;
  EXPECT_FALSE(Read(0, block, took));  // the extra byte follows within a character
  EXPECT_EQ(took, 200000);
  Close_modem();

  Connect(RadioSetup{});
  line->connected = false;
  Open();
  EXPECT_FALSE(Read(0, block, took));
  EXPECT_EQ(took, 200000);
  std::int64_t start = LinkNowUs();
  EXPECT_EQ(send_v(), 0);
  // Ten tries of 4 ms, as without the fast link.
  EXPECT_EQ(LinkNowUs() - start, 40000);
}

}  // namespace
}  // namespace kb
