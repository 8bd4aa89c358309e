// The line-quality run against the in-process radio: what a clean line, a
// line that loses answers, one that adds bytes and a radio whose answers
// change say, and that it never writes.
#include <gtest/gtest.h>

#include "link/diagnosis.h"
#include "link/port.h"
#include "support/link_fixture.h"

namespace kb {
namespace {

using sim::RadioFaults;
using sim::RadioSetup;

class DiagnosisTest : public test::LinkTest {
 protected:
  LineQuality Measure(const RadioFaults& faults, int exchanges = kQualityExchanges) {
    RadioSetup setup;
    setup.wire_timing = true;
    setup.faults = faults;
    Connect(setup);
    for (int i = 0; i < 16; ++i) line->radio.memory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x30 + i);
    Port_init(1, 9600, 0, 0, 3);
    EXPECT_TRUE(Init_modem());
    LineQuality q = MeasureLine(exchanges, {});
    Close_modem();
    return q;
  }
};

TEST_F(DiagnosisTest, ACleanLineHasEveryAnswerWholeAndTimed) {
  std::int64_t start = LinkNowUs();
  LineQuality q = Measure({});
  EXPECT_EQ(q.exchanges, kQualityExchanges);
  EXPECT_EQ(q.failed(), 0);
  EXPECT_FALSE(q.cut_short);
  // A link check is two characters back, a read seven.
  EXPECT_GE(q.fastest_us, 2 * 1042);
  EXPECT_LT(q.fastest_us, 3 * 1042);
  EXPECT_GE(q.slowest_us, 7 * 1042);
  EXPECT_LT(q.slowest_us, 9 * 1042);
  EXPECT_EQ(line->radio.writes, 0);
  EXPECT_EQ(line->radio.link_checks, kQualityExchanges / 2);
  EXPECT_EQ(line->radio.reads, kQualityExchanges / 2);
  // Quick on a clean line: no exchange waits for a step or a deadline.
  EXPECT_LT(LinkNowUs() - start, 2500000);
}

TEST_F(DiagnosisTest, EachFaultIsCountedWhereItBelongs) {
  struct Case {
    const char* name;
    RadioFaults faults;
    int missing, short_answers, differing;
  };
  RadioFaults every_fifth_silent;
  every_fifth_silent.drop_every = 5;  // the echo comes, the answer does not
  RadioFaults extra;
  extra.extra_byte = true;
  RadioFaults wrong_first;
  wrong_first.wrong_first_every = 3;  // every 3rd read answer starts wrong, in every block
  RadioFaults wrong_echo;
  wrong_echo.wrong_echo = true;
  for (const auto& c : std::vector<Case>{
           {"every fifth unanswered", every_fifth_silent, 40, 0, 0},
           {"a byte too many", extra, 0, 0, 200},
           {"reads that change", wrong_first, 0, 0, 33},
           {"an echo unlike what was sent", wrong_echo, 0, 0, 200},
       }) {
    SCOPED_TRACE(c.name);
    LineQuality q = Measure(c.faults);
    EXPECT_EQ(q.exchanges, kQualityExchanges);
    EXPECT_EQ(q.missing, c.missing);
    EXPECT_EQ(q.short_answers, c.short_answers);
    EXPECT_EQ(q.differing, c.differing);
  }
}

TEST_F(DiagnosisTest, ARadioThatFallsSilentEndsTheRunEarly) {
  RadioFaults faults;
  faults.answer_limit = 20;  // then echoes only
  LineQuality q = Measure(faults);
  EXPECT_TRUE(q.cut_short);
  EXPECT_LT(q.exchanges, kQualityExchanges);
  EXPECT_EQ(q.missing, q.exchanges - 20);
}

}  // namespace
}  // namespace kb
