// The radio model that the simulator and the in-process line share.
#include <gtest/gtest.h>

#include <vector>

#include "sim/radio_model.h"

namespace kb::sim {
namespace {

// A byte at 9600 baud, 8N1, is ten bits with its start and stop bits: 10 / 9600 s is 1041.67 us,
// rounded to 1042.
constexpr std::int64_t kChar = 1042;

// Copies what is still queued, with its times, and takes nothing off the line; RadioTake removes
// the bytes it returns.
std::vector<TimedByte> Line(const RadioModel& radio) { return {radio.line.begin(), radio.line.end()}; }

// The whole request arrives at one instant, so the times that follow from it come from the model
// alone.
void Hear(RadioModel& radio, std::vector<std::uint8_t> bytes, std::int64_t at_us) {
  for (std::uint8_t b : bytes) RadioHear(radio, b, at_us);
}

// Seven bytes come back for a three-byte read: the echo in slots 1 to 3, then four bytes of memory
// in slots 4 to 7. The answer can't start before the echo has left the line.
TEST(RadioModel, WireTimingEchoesWithTheByteAndAnswersAfterTheRequest) {
  RadioSetup setup;
  setup.wire_timing = true;
  RadioModel radio = MakeRadio(setup);
  radio.memory[0x10] = 0xAB;
  Hear(radio, {0x52, 0x00, 0x10}, 5000);
  std::vector<std::int64_t> times;
  for (const auto& b : Line(radio)) times.push_back(b.at_us - 5000);
  EXPECT_EQ(times, (std::vector<std::int64_t>{kChar, 2 * kChar, 3 * kChar, 4 * kChar, 5 * kChar,
                                              6 * kChar, 7 * kChar}));
  // A byte due exactly at the asked time counts as arrived: slot 4 is taken along with the echo,
  // and slot 5 is the next one due.
  EXPECT_EQ(RadioTake(radio, 5000 + 4 * kChar),
            (std::vector<std::uint8_t>{0x52, 0x00, 0x10, 0xAB}));
  EXPECT_EQ(RadioNextByteAt(radio), 5000 + 5 * kChar);
}

// The request is 57h, the address high byte first (03h 28h is 328h) and four data bytes, which
// land in 328h to 32Bh. Without wire timing the seven echoed bytes are due at once, while the four
// bytes of the answer wait 15 ms, or 15000 us.
TEST(RadioModel, AWriteIsStoredAndAnsweredAfterTheWriteTime) {
  RadioSetup setup;
  setup.write_ms = 15;
  RadioModel radio = MakeRadio(setup);
  Hear(radio, {0x57, 0x03, 0x28, 1, 2, 3, 4}, 0);
  EXPECT_EQ(radio.writes, 1);
  EXPECT_EQ(radio.memory[0x328], 1);
  EXPECT_EQ(radio.memory[0x32B], 4);
  auto line = Line(radio);
  ASSERT_EQ(line.size(), 11u);
  // Index 6 is the last echoed byte and index 7 the first of the answer, which repeats the data
  // just stored.
  EXPECT_EQ(line[6].at_us, 0);
  EXPECT_EQ(line[7].at_us, 15000);
  EXPECT_EQ(line[7].value, 1);
}

TEST(RadioModel, GarbageAndBrokenRequestsAreSkipped) {
  RadioModel radio = MakeRadio({});
  Hear(radio, {0x00, 0xFF, 0x56}, 0);  // noise, then a link check
  EXPECT_EQ(radio.link_checks, 1);
  Hear(radio, {0x52, 0x00}, 1000);     // a read request cut short
  // If the two old bytes were still pending, this 56h would complete a read of address 0056h.
  // After 99 ms they are dropped, so it counts as a second link check and reads stays 0.
  Hear(radio, {0x56}, 100000);         // long after: a new request
  EXPECT_EQ(radio.link_checks, 2);
  EXPECT_EQ(radio.reads, 0);
}

TEST(RadioModel, Faults) {
  // Each call makes a new radio, so no fault or count carries over to the next case. Without wire
  // timing or a write time everything is due at time 0, and one take gets it all.
  auto heard = [](RadioFaults faults, std::vector<std::uint8_t> request) {
    RadioSetup setup;
    setup.faults = faults;
    RadioModel radio = MakeRadio(setup);
    radio.memory[0] = 0x42;
    Hear(radio, request, 0);
    return RadioTake(radio, 0);
  };
  const std::vector<std::uint8_t> read{0x52, 0, 0};
  RadioFaults dead;
  dead.dead_line = true;
  EXPECT_TRUE(heard(dead, read).empty());
  RadioFaults echo_only;
  // A limit of 0 answers no request at all, but the adaptor still echoes, the same result as a
  // radio switched off.
  echo_only.answer_limit = 0;
  EXPECT_EQ(heard(echo_only, read), read);
  RadioFaults off;
  off.radio_off = true;
  EXPECT_EQ(heard(off, read), read);
  RadioFaults no_echo;
  no_echo.no_echo = true;
  EXPECT_EQ(heard(no_echo, read), (std::vector<std::uint8_t>{0x42, 0, 0, 0}));
  RadioFaults extra;
  extra.extra_byte = true;
  // Three bytes of echo, four of answer and the extra one.
  EXPECT_EQ(heard(extra, read).size(), 8u);
  RadioFaults wrong_first;
  wrong_first.wrong_first_every = 1;
  // Index 3 is the first byte after the echo; BDh is 42h with every bit inverted.
  EXPECT_EQ(heard(wrong_first, read)[3], 0xBD);
  EXPECT_EQ(heard(wrong_first, {0x56})[1], 0x11) << "the link check is not a read or write";
  RadioFaults wrong_echo;
  wrong_echo.wrong_echo = true;
  // Only the echo is inverted (52h becomes ADh, 00h becomes FFh); the answer stays right.
  EXPECT_EQ(heard(wrong_echo, read), (std::vector<std::uint8_t>{0xAD, 0xFF, 0xFF, 0x42, 0, 0, 0}));
}

TEST(RadioModel, HangsUpAfterItsRequests) {
  RadioSetup setup;
  setup.faults.hangup_after = 2;
  RadioModel radio = MakeRadio(setup);
  Hear(radio, {0x56, 0x56}, 0);
  EXPECT_TRUE(radio.hung_up);
  // The third request is neither counted nor answered, yet the bytes queued before the hang-up can
  // still be taken: two link checks, each an echo and 11h, make four.
  Hear(radio, {0x56}, 0);
  EXPECT_EQ(radio.requests, 2);
  EXPECT_EQ(RadioTake(radio, 0).size(), 4u);
}

TEST(RadioModel, NoiseAddsBytesTheSameWayForTheSameSeed) {
  RadioSetup setup;
  setup.faults.noise = 0.2;
  setup.seed = 7;
  auto run = [&] {
    RadioModel radio = MakeRadio(setup);
    for (int i = 0; i < 50; ++i) Hear(radio, {0x52, 0, 0}, i * 1000);
    return RadioTake(radio, 1000000);
  };
  auto bytes = run();
  // Fifty reads give 350 bytes without noise. At a chance of 0.2 about 70 more are expected, so
  // the bounds of 350 and 700 hold with a wide margin.
  EXPECT_GT(bytes.size(), 50u * 7);
  EXPECT_LT(bytes.size(), 50u * 7 * 2);
  EXPECT_EQ(run(), bytes);
}

// Reads of a memory whose bytes are all 0x42, heard far apart: what comes
// back, request by request.
std::vector<std::vector<std::uint8_t>> ReadsHeard(const RadioSetup& setup, int count) {
  // One radio serves all the reads, so its random sequence runs on from request to request. Seven
  // bytes take about 7.3 ms on the wire, well inside the 100 ms between reads, so a take just
  // before the next read gets the whole answer and nothing of its neighbour.
  RadioModel radio = MakeRadio(setup);
  radio.memory.fill(0x42);
  std::vector<std::vector<std::uint8_t>> answers;
  for (int i = 0; i < count; ++i) {
    std::int64_t at = i * 100000LL;
    Hear(radio, {0x52, 0, 0}, at);
    answers.push_back(RadioTake(radio, at + 99999));
  }
  return answers;
}

TEST(RadioModel, FlipsChangeOneBitOfAByteToThePcAndLeaveTheRequestAlone) {
  RadioSetup setup;
  setup.wire_timing = true;
  setup.faults.flip = 0.05;
  setup.seed = 3;
  RadioModel radio = MakeRadio(setup);
  radio.memory.fill(0x42);
  int flipped = 0;
  for (int i = 0; i < 200; ++i) {
    std::int64_t at = i * 100000LL;
    // The data written is what the memory already holds, so a write heard correctly changes
    // nothing and the expected bytes are the same every round: seven of echo, four of answer.
    Hear(radio, {0x57, 0, 4, 0x42, 0x42, 0x42, 0x42}, at);
    auto got = RadioTake(radio, at + 99999);
    ASSERT_EQ(got.size(), 11u);
    const std::vector<std::uint8_t> sent{0x57, 0, 4, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42};
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (got[k] == sent[k]) continue;
      ++flipped;
      EXPECT_EQ(__builtin_popcount(got[k] ^ sent[k]), 1) << i << " " << k;
    }
  }
  // Of 2200 bytes about 110 should be flipped; half and twice that, 55 and 220, are the bounds.
  EXPECT_GT(flipped, 200 * 11 * 0.05 / 2);
  EXPECT_LT(flipped, 200 * 11 * 0.05 * 2);
  // What the radio heard is what was sent: the memory holds every write.
  for (int a = 0; a < 8; ++a) EXPECT_EQ(radio.memory[static_cast<std::size_t>(a)], 0x42);
  EXPECT_EQ(radio.writes, 200);
}

TEST(RadioModel, DropsLoseBytesToThePcTheSameWayForTheSameSeed) {
  RadioSetup setup;
  setup.wire_timing = true;
  setup.faults.drop = 0.05;
  setup.seed = 11;
  auto answers = ReadsHeard(setup, 300);
  std::size_t bytes = 0;
  int short_answers = 0;
  for (const auto& a : answers) {
    bytes += a.size();
    short_answers += a.size() < 7;
  }
  // Of 2100 bytes about 105 should be lost; the lower bound of 1890 allows for twice that.
  EXPECT_GT(bytes, 300u * 7 * 9 / 10);
  EXPECT_LT(bytes, 300u * 7);
  EXPECT_GT(short_answers, 0);
  EXPECT_EQ(ReadsHeard(setup, 300), answers);
  setup.seed = 12;
  EXPECT_NE(ReadsHeard(setup, 300), answers);
}

TEST(RadioModel, ADeadSpellCarriesNothingEitherWay) {
  RadioSetup setup;
  setup.wire_timing = true;
  setup.faults.bounce_ms = 300;
  setup.faults.bounce_every_ms = 4000;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    setup.seed = seed;
    // A read every 100 ms for 12 s: three dead spells of three reads each,
    // every one of them unanswered and unheard.
    RadioModel radio = MakeRadio(setup);
    radio.memory.fill(0x42);
    std::vector<int> dead;
    for (int i = 0; i < 120; ++i) {
      std::int64_t at = i * 100000LL;
      // Kept from before the request, to tell a request the radio never heard from one whose
      // answer was lost.
      int reads = radio.reads;
      Hear(radio, {0x52, 0, 0}, at);
      auto got = RadioTake(radio, at + 99999);
      if (got.empty()) {
        EXPECT_EQ(radio.reads, reads) << "the radio heard a request on a dead line";
        dead.push_back(i);
      } else {
        EXPECT_EQ(got.size(), 7u) << i;
      }
    }
    // Nine is three whole spells; fewer are allowed because a spell may be cut by either end of
    // the 12 s.
    ASSERT_GE(dead.size(), 6u) << seed;
    ASSERT_LE(dead.size(), 9u) << seed;
    // The spells come 4 s apart.
    for (std::size_t k = 1; k < dead.size(); ++k) {
      // Neighbours within a spell are one read apart. From the last dead read of one spell to the
      // first of the next is about 38: with reads 0, 1 and 2 dead, the next spell begins at read
      // 40.
      int gap = dead[k] - dead[k - 1];
      EXPECT_TRUE(gap == 1 || (gap >= 37 && gap <= 41)) << seed << ": " << gap;
    }
  }
}

TEST(RadioModel, TheNoiseOptionsValues) {
  double chance = -1;
  for (const char* good : {"0", "1", "0.001", "1e-3"}) EXPECT_TRUE(ParseChance(good, chance)) << good;
  EXPECT_EQ(chance, 0.001);
  for (const char* bad : {"", "1.5", "-0.1", "0.1x", " 0.1", "nan", "0,001"})
    EXPECT_FALSE(ParseChance(bad, chance)) << bad;
  // A refused value leaves the variable as it was, here at the 0.001 that the last good text,
  // 1e-3, set.
  EXPECT_EQ(chance, 0.001);
  int ms = 0, every = 0;
  EXPECT_TRUE(ParseBounce("300:4000", ms, every));
  EXPECT_EQ(ms, 300);
  EXPECT_EQ(every, 4000);
  // Both numbers must be there, the spell must be longer than 0, and it must be shorter than its
  // period: 4000:4000 would leave the line dead throughout.
  for (const char* bad : {"", "300", "300:", ":4000", "0:4000", "4000:4000", "5000:4000", "-1:10", "3:4:5"})
    EXPECT_FALSE(ParseBounce(bad, ms, every)) << bad;
  std::uint32_t seed = 0;
  EXPECT_TRUE(ParseSeed("4294967295", seed));
  // The largest 32-bit value is accepted; one more is refused, not wrapped round to 0.
  EXPECT_EQ(seed, 4294967295u);
  for (const char* bad : {"", "-1", "4294967296", "3a", "+3"}) EXPECT_FALSE(ParseSeed(bad, seed)) << bad;
}

}  // namespace
}  // namespace kb::sim
