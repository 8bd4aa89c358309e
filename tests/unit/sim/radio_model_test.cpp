// The radio model that the simulator and the in-process line share.
#include <gtest/gtest.h>

#include <vector>

#include "sim/radio_model.h"

namespace kb::sim {
namespace {

// Time one byte takes on the wire, in microseconds.
constexpr std::int64_t kChar = 1042;

std::vector<TimedByte> Line(const RadioModel& radio) { return {radio.line.begin(), radio.line.end()}; }

// All the bytes arrive at the same instant; no time passes between them.
void Hear(RadioModel& radio, std::vector<std::uint8_t> bytes, std::int64_t at_us) {
  for (std::uint8_t b : bytes) RadioHear(radio, b, at_us);
}

TEST(RadioModel, WireTimingEchoesWithTheByteAndAnswersAfterTheRequest) {
  RadioSetup setup;
  setup.wire_timing = true;
  RadioModel radio = MakeRadio(setup);
  radio.memory[0x10] = 0xAB;
  // A read is 0x52 and a two-byte address, high byte first. Its three echoes fall due at 1 to 3
  // byte times and the four memory bytes at 4 to 7. RadioTake includes a byte due exactly at the
  // given time, so 0xAB is taken and the next one is due at 5.
  Hear(radio, {0x52, 0x00, 0x10}, 5000);
  std::vector<std::int64_t> times;
  for (const auto& b : Line(radio)) times.push_back(b.at_us - 5000);
  EXPECT_EQ(times, (std::vector<std::int64_t>{kChar, 2 * kChar, 3 * kChar, 4 * kChar, 5 * kChar,
                                              6 * kChar, 7 * kChar}));
  EXPECT_EQ(RadioTake(radio, 5000 + 4 * kChar),
            (std::vector<std::uint8_t>{0x52, 0x00, 0x10, 0xAB}));
  EXPECT_EQ(RadioNextByteAt(radio), 5000 + 5 * kChar);
}

TEST(RadioModel, AWriteIsStoredAndAnsweredAfterTheWriteTime) {
  RadioSetup setup;
  setup.write_ms = 15;
  RadioModel radio = MakeRadio(setup);
  Hear(radio, {0x57, 0x03, 0x28, 1, 2, 3, 4}, 0);
  EXPECT_EQ(radio.writes, 1);
  EXPECT_EQ(radio.memory[0x328], 1);
  EXPECT_EQ(radio.memory[0x32B], 4);
  auto line = Line(radio);
  // Seven echoed bytes plus the four stored bytes sent back. Without wire timing the echoes are
  // due at once, and only the answer waits the 15 ms.
  ASSERT_EQ(line.size(), 11u);
  EXPECT_EQ(line[6].at_us, 0);
  EXPECT_EQ(line[7].at_us, 15000);
  EXPECT_EQ(line[7].value, 1);
}

TEST(RadioModel, GarbageAndBrokenRequestsAreSkipped) {
  RadioModel radio = MakeRadio({});
  Hear(radio, {0x00, 0xFF, 0x56}, 0);  // noise, then a link check
  EXPECT_EQ(radio.link_checks, 1);
  Hear(radio, {0x52, 0x00}, 1000);     // a read request cut short
  // The gap drops the unfinished read. Otherwise 0x56 would complete it as the low address byte,
  // and reads would be 1.
  Hear(radio, {0x56}, 100000);         // long after: a new request
  EXPECT_EQ(radio.link_checks, 2);
  EXPECT_EQ(radio.reads, 0);
}

TEST(RadioModel, Faults) {
  // Gives the answer of a fresh radio to one request. Without wire timing or a write delay
  // everything is due at time 0, so a faultless read returns 3 echoes and 4 data bytes.
  auto heard = [](RadioFaults faults, std::vector<std::uint8_t> request) {
    RadioSetup setup;
    setup.faults = faults;
    RadioModel radio = MakeRadio(setup);
    radio.memory[0] = 0x42;
    Hear(radio, request, 0);
    return RadioTake(radio, 0);
  };
  const std::vector<std::uint8_t> read{0x52, 0, 0};
  RadioFaults silent;
  silent.silent = true;
  EXPECT_TRUE(heard(silent, read).empty());
  RadioFaults echo_only;
  echo_only.answer_limit = 0;
  EXPECT_EQ(heard(echo_only, read), read);
  RadioFaults extra;
  extra.extra_byte = true;
  EXPECT_EQ(heard(extra, read).size(), 8u);
  RadioFaults wrong_first;
  wrong_first.wrong_first_every = 1;
  // Index 3 is the first byte after the echoes, sent with its bits inverted: 0x42 becomes 0xBD.
  EXPECT_EQ(heard(wrong_first, read)[3], 0xBD);
  EXPECT_EQ(heard(wrong_first, {0x56})[1], 0x11) << "the link check is not a read or write";
  RadioFaults wrong_echo;
  wrong_echo.wrong_echo = true;
  // Only the echoes are inverted, 0x52 to 0xAD and 0 to 0xFF; the data stays right.
  EXPECT_EQ(heard(wrong_echo, read), (std::vector<std::uint8_t>{0xAD, 0xFF, 0xFF, 0x42, 0, 0, 0}));
}

TEST(RadioModel, HangsUpAfterItsRequests) {
  RadioSetup setup;
  setup.faults.hangup_after = 2;
  RadioModel radio = MakeRadio(setup);
  Hear(radio, {0x56, 0x56}, 0);
  EXPECT_TRUE(radio.hung_up);
  Hear(radio, {0x56}, 0);
  EXPECT_EQ(radio.requests, 2);
  // Two link checks give an echo and an answer each. The third request is neither counted nor
  // echoed.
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
  // 50 reads of 7 bytes make 350, so noise must add at least one byte but fewer than 350.
  EXPECT_GT(bytes.size(), 50u * 7);
  EXPECT_LT(bytes.size(), 50u * 7 * 2);
  EXPECT_EQ(run(), bytes);
}

}  // namespace
}  // namespace kb::sim
