// The command line's rules on a poor line, in virtual time on a 9600-baud
// wire: the link check that outlasts a dead spell and says what it saw,
// blocks read until two answers agree, answers given up when the line goes
// quiet, and nothing of it on a clean line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "link/blocks.h"
#include "link/framing.h"
#include "link/port.h"
#include "model/image_codec.h"
#include "protocol/protocol.h"
#include "support/link_fixture.h"

namespace kb {
namespace {

using sim::RadioFaults;
using sim::RadioSetup;

class PoorLineTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StartProgrammed();
  }
  void Open() {
    Port_init(1, 9600, 0, 0, 3);
    ASSERT_TRUE(Init_modem());
  }
  static TransferHooks Rules(LinkRules rules) {
    TransferHooks hooks;
    hooks.rules = rules;
    return hooks;
  }
  // The read requests sent.
  std::size_t Reads() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < line->sent.size();) {
      std::uint8_t first = line->sent[i].value;
      n += first == protocol::kRead;
      i += std::max(1, protocol::RequestSize(first));
    }
    return n;
  }
  bool Holds(const RadioMemory& memory) const {
    for (unsigned a = 0; a < LastBlock() + protocol::kBlockSize; ++a) {
      if (memory[a] != line->radio.memory[a]) return false;
    }
    return true;
  }
};

TEST_F(PoorLineTest, ACleanLineCostsTheCommandLinesRulesNothing) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast link" : "10 ms steps");
    platform::Settings().fast_link = fast;
    std::vector<std::int64_t> took;
    for (LinkRules rules : {LinkRules::Editor, LinkRules::CommandLine}) {
      for (bool write : {false, true}) {
        line->sent.clear();
        ConnectPatterned();
        Open();
        RadioMemory memory{};
        std::int64_t start = LinkNowUs();
        TransferResult r = write ? WriteBlocks(data.eepdata, Rules(rules)) : ReadBlocks(memory, Rules(rules));
        took.push_back(LinkNowUs() - start);
        ASSERT_EQ(r.end, TransferEnd::Complete);
        EXPECT_TRUE(r.read_again.empty());
        EXPECT_EQ(Reads(), write ? 0u : 406u);
        EXPECT_EQ(line->radio.requests, write ? 1 + 203 : 1 + 406) << "one link check, no retries";
        if (!write) {
          EXPECT_TRUE(Holds(memory));
        }
        Close_modem();
      }
    }
    // The command line's link check takes its answer as soon as it is there.
    EXPECT_LE(took[2], took[0]);
    EXPECT_LE(took[3], took[1]);
    EXPECT_GT(took[2], took[0] - 1000);
    EXPECT_GT(took[3], took[1] - 1000);
  }
}

TEST_F(PoorLineTest, AReadOnAPoorLineIsRightOrFailsButNeverWrong) {
  struct Case {
    const char* name;
    std::function<void(RadioFaults&)> faults;
  };
  const std::vector<Case> cases = {
      {"flip 0.01", [](auto& f) { f.flip = 0.01; }},
      {"drop 0.01", [](auto& f) { f.drop = 0.01; }},
      {"bounce 300:2000", [](auto& f) {
         f.bounce_ms = 300;
         f.bounce_every_ms = 2000;
       }},
  };
  for (bool fast : {false, true}) {
    platform::Settings().fast_link = fast;
    for (const Case& c : cases) {
      for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(std::string(c.name) + (fast ? ", fast link" : "") + ", seed " + std::to_string(seed));
        // The command line reads the radio whole, and right.
        ConnectPatterned(c.faults, seed);
        Open();
        RadioMemory memory{};
        TransferResult r = ReadBlocks(memory, Rules(LinkRules::CommandLine));
        ASSERT_EQ(r.end, TransferEnd::Complete) << Hex4(r.at);
        EXPECT_TRUE(Holds(memory));
        EXPECT_FALSE(r.read_again.empty());
        Close_modem();
        // The editor's rules may give up, but what they read is right.
        ConnectPatterned(c.faults, seed);
        Open();
        RadioMemory edited{};
        r = ReadBlocks(edited, Rules(LinkRules::Editor));
        if (r.end == TransferEnd::Complete) {
          EXPECT_TRUE(Holds(edited));
        }
        Close_modem();
      }
    }
  }
}

TEST_F(PoorLineTest, AWriteOnAPoorLineStoresEveryBlock) {
  for (bool fast : {false, true}) {
    platform::Settings().fast_link = fast;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::string(fast ? "fast link" : "10 ms steps") + ", seed " + std::to_string(seed));
      ConnectPatterned([](auto& f) {
        f.drop = 0.01;
        f.flip = 0.01;
        f.bounce_ms = 300;
        f.bounce_every_ms = 2000;
      }, seed);
      Open();
      ASSERT_EQ(WriteBlocks(data.eepdata, Rules(LinkRules::CommandLine)).end, TransferEnd::Complete);
      RadioMemory written = MemoryOfImage(data.eepdata);
      for (unsigned a = 0; a < LastBlock() + protocol::kBlockSize; ++a) ASSERT_EQ(line->radio.memory[a], written[a]) << a;
      Close_modem();
    }
  }
}

TEST_F(PoorLineTest, AnAnswerThatCannotComeWholeIsGivenUpWhenTheLineGoesQuiet) {
  struct Case {
    const char* name;
    bool fast;
    std::function<void(RadioFaults&)> after_link_check;
    std::int64_t least_us, most_us;  // what each request costs
  };
  const std::vector<Case> cases = {
      // Nothing comes back: quiet from the request on.
      {"lost, 10 ms steps", false, [](auto& f) { f.drop = 1; }, kQuietUs, kQuietUs + 10000},
      {"lost, fast link", true, [](auto& f) { f.drop = 1; }, kQuietUs, kQuietUs + 4000},
      // The echo alone: a read's answer would have followed at once.
      {"echo alone, 10 ms steps", false, [](auto& f) { f.answer_limit = 0; }, kQuietUs, kQuietUs + 10000},
      {"echo alone, fast link", true, [](auto& f) { f.answer_limit = 0; }, kQuietUs, kQuietUs + 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Settings().fast_link = c.fast;
    auto& radio = ConnectPatterned();
    Open();
    ASSERT_TRUE(PatientLinkCheck());
    c.after_link_check(radio.setup.faults);
    Block block{};
    ReadTally tally;
    std::int64_t start = LinkNowUs();
    EXPECT_EQ(ReadBlockAgreed(0x10, block, tally), BlockRead::NoAnswer);
    std::int64_t each = (LinkNowUs() - start) / tally.requests;
    EXPECT_EQ(tally.requests, 18);
    EXPECT_EQ(tally.missing, 18);
    EXPECT_GE(each, c.least_us);
    EXPECT_LE(each, c.most_us);
    Close_modem();
  }
}

TEST_F(PoorLineTest, AWritesEchoAloneWaitsAsTheRadioMayBeStoringTheBlock) {
  sim::RadioModel& radio = ConnectPatterned();
  radio.setup.write_ms = 150;
  Open();
  ASSERT_EQ(WriteBlocks(data.eepdata, Rules(LinkRules::CommandLine)).end, TransferEnd::Complete);
  EXPECT_EQ(radio.writes, 203) << "every block stored and confirmed the first time";
  Close_modem();
}

TEST_F(PoorLineTest, ABlockWhoseAnswersNeverAgreeFailsAfterSix) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast link" : "10 ms steps");
    platform::Settings().fast_link = fast;
    sim::RadioModel& radio = ConnectPatterned();
    // Each read request finds block 0 changed.
    line->meddle = [&](std::uint8_t b) {
      if (b == protocol::kRead) ++radio.memory[0];
    };
    Open();
    Block block{};
    ReadTally tally;
    ASSERT_TRUE(PatientLinkCheck());
    EXPECT_EQ(ReadBlockAgreed(0, block, tally), BlockRead::NeverSame);
    EXPECT_EQ(tally.requests, 6);
    EXPECT_EQ(tally.differing, 5);
    RadioMemory memory{};
    TransferResult r = ReadBlocks(memory, Rules(LinkRules::CommandLine));
    EXPECT_EQ(r.end, TransferEnd::Failed);
    EXPECT_EQ(r.at, 0u);
    EXPECT_TRUE(r.never_same);
    Close_modem();
    line->meddle = nullptr;
  }
}

TEST_F(PoorLineTest, TheAnswersThatAgreeAreTakenWhereverTheyCome) {
  sim::RadioModel& radio = ConnectPatterned();
  // The first two answers for block 10h differ from all others.
  int reads = 0;
  line->meddle = [&](std::uint8_t b) {
    if (b != protocol::kRead) return;
    ++reads;
    radio.memory[0x12] = reads <= 2 ? static_cast<std::uint8_t>(0xA0 + reads) : 0x42;
  };
  Open();
  ASSERT_TRUE(PatientLinkCheck());
  Block block{};
  ReadTally tally;
  EXPECT_EQ(ReadBlockAgreed(0x10, block, tally), BlockRead::Agreed);
  EXPECT_EQ(block[2], 0x42);
  EXPECT_EQ(tally.requests, 4);
  EXPECT_EQ(tally.differing, 2);
  Close_modem();
}

TEST_F(PoorLineTest, AnAnswerShiftedByAByteLeftOverIsNeverTaken) {
  // A byte left over from before lands ahead of the first two answers for
  // block 10h: both would end in the same wrong four bytes. Taken once
  // settled, each shows a byte too many.
  platform::Settings().fast_link = true;
  sim::RadioModel& radio = ConnectPatterned();
  int asked = 0;
  std::size_t sent_before = 0;
  line->meddle = [&](std::uint8_t) {
    std::size_t n = line->sent.size();
    if (n < sent_before + 3 || line->sent[n - 3].value != protocol::kRead) return;
    sent_before = n;
    if (++asked <= 2) Irq_isr(0x99);
  };
  Open();
  ASSERT_TRUE(PatientLinkCheck());
  Block block{};
  ReadTally tally;
  EXPECT_EQ(ReadBlockAgreed(0x10, block, tally), BlockRead::Agreed);
  EXPECT_EQ(block, (Block{radio.memory[0x10], radio.memory[0x11], radio.memory[0x12], radio.memory[0x13]}));
  EXPECT_EQ(tally.long_answers, 2);
  EXPECT_EQ(tally.requests, 4);
  line->meddle = nullptr;

  // Taken the moment seven bytes are there, as in a fast run, the shifted
  // answer is whole in length: its echo gives it away.
  const std::array<std::uint8_t, 3> request{protocol::kRead, 0x00, 0x10};
  for (bool compared : {true, false}) {
    EmptyRing();
    send_addr(0x10);
    Irq_isr(0x99);
    Heard heard = AwaitWholeAnswer(kReadAnswer, Taking::AtOnce,
                                   compared ? std::span<const std::uint8_t>(request) : std::span<const std::uint8_t>(),
                                   block, LinkNowUs());
    EXPECT_EQ(heard, compared ? Heard::WrongEcho : Heard::Whole);
    SettleLine();
  }
  EXPECT_EQ(block, (Block{0x10, radio.memory[0x10], radio.memory[0x11], radio.memory[0x12]}))
      << "without the echo: the address's low byte and three of the four";
  Close_modem();

  // Where the adaptor's echo is wrong it is not compared.
  ConnectPatterned([](auto& f) { f.wrong_echo = true; });
  Open();
  ASSERT_TRUE(PatientLinkCheck());
  EXPECT_EQ(link_check_seen.echo, EchoSeen::Differs);
  RadioMemory memory{};
  EXPECT_EQ(ReadBlocks(memory, Rules(LinkRules::CommandLine)).end, TransferEnd::Complete);
  EXPECT_TRUE(Holds(memory));
  Close_modem();
}

TEST_F(PoorLineTest, TheLinkCheckSaysWhatItSaw) {
  struct Case {
    const char* name;
    std::function<void(RadioFaults&)> faults;
    EchoSeen echo;
    bool answered;
    std::string reason;  // the command line's, when the radio did not answer
  };
  const std::vector<Case> cases = {
      {"clean", [](auto&) {}, EchoSeen::Right, true, ""},
      {"silent", [](auto& f) { f.dead_line = true; }, EchoSeen::None, false,
       "nothing echoes on /dev/ttyUSB3: this is not the programming cable's port, or the adaptor "
       "is not working"},
      {"no radio", [](auto& f) { f.answer_limit = 0; }, EchoSeen::Right, false,
       "/dev/ttyUSB3: the cable answers but the radio does not: switch the radio on and push the "
       "plug fully into its jack"},
      {"a wrong echo, no radio", [](auto& f) {
         f.answer_limit = 0;
         f.wrong_echo = true;
       },
       EchoSeen::Differs, false,
       "/dev/ttyUSB3: the echo differs from what was sent: the line is damaged or not at 9600 baud"},
      // The echo is not compared: a radio that answers is answered.
      {"a wrong echo", [](auto& f) { f.wrong_echo = true; }, EchoSeen::Differs, true, ""},
  };
  for (const Case& c : cases) {
    for (bool patient : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (patient ? ", command line" : ", editor"));
      ConnectPatterned(c.faults);
      Open();
      bool answered = patient ? PatientLinkCheck() : send_v() != 0;
      EXPECT_EQ(answered, c.answered);
      EXPECT_EQ(link_check_seen.echo, c.echo);
      EXPECT_EQ(link_check_seen.answered, c.answered);
      if (!c.answered) {
        EXPECT_EQ(NoAnswerReason("/dev/ttyUSB3", link_check_seen), c.reason);
      }
      Close_modem();
    }
  }
}

TEST_F(PoorLineTest, TheCommandLinesLinkCheckOutlastsADeadSpell) {
  sim::RadioModel& radio = ConnectPatterned([](auto& f) {
    f.bounce_ms = 300;
    f.bounce_every_ms = 4000;
  });
  radio.bounce_offset_us = 0;  // dead from the first byte on
  Open();
  std::int64_t start = LinkNowUs();
  EXPECT_EQ(send_v(), 0) << "the editor's ten tries all fall in the spell";
  EXPECT_EQ(link_check_seen.echo, EchoSeen::None);
  EXPECT_TRUE(PatientLinkCheck());
  EXPECT_GE(LinkNowUs() - start, 300000);
  EXPECT_LT(LinkNowUs() - start, 330000);
  Close_modem();
}

TEST_F(PoorLineTest, TheFastLinksRetakesAreNoWorseThanThe10MsSteps) {
  // Every 25th request unanswered, the same requests either way: each costs
  // one request more, and no run is taken again.
  std::vector<int> requests;
  for (bool fast : {false, true}) {
    platform::Settings().fast_link = fast;
    sim::RadioModel& radio = ConnectPatterned([](auto& f) { f.drop_every = 25; });
    Open();
    RadioMemory memory{};
    TransferResult r = ReadBlocks(memory, Rules(LinkRules::CommandLine));
    ASSERT_EQ(r.end, TransferEnd::Complete);
    EXPECT_TRUE(Holds(memory));
    requests.push_back(radio.requests);
    Close_modem();
  }
  EXPECT_EQ(requests[1], requests[0]);
  EXPECT_LT(requests[0], 1 + 406 + 406 / 24 + 2);
}

}  // namespace
}  // namespace kb
