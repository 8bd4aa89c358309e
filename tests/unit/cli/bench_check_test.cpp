// The bench check's steps against the in-process radio: where each kind of
// bench fault stops it, and what the steps say.
#include "cli/bench_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/link_fixture.h"

namespace kb::cli {
namespace {

using sim::RadioFaults;
using sim::RadioSetup;

class BenchCheckTest : public test::LinkTest {
 protected:
  BenchCheck Check(const RadioFaults& faults, bool connected = true) {
    RadioSetup setup;
    setup.wire_timing = true;
    setup.faults = faults;
    if (connected) Connect(setup);
    return CheckBench("/dev/ttyUSB7");
  }
  static std::vector<std::string> Names(const BenchCheck& check) {
    std::vector<std::string> names;
    for (const auto& step : check.steps) names.push_back((step.passed ? "+" : "-") + step.name);
    return names;
  }
};

TEST_F(BenchCheckTest, ACleanBenchPassesEveryStep) {
  RadioSetup setup;
  setup.wire_timing = true;
  auto& memory = Connect(setup).memory;
  memory[0] = 0x10;  // a VHF set, serial number 123456
  memory[1] = 0x12;
  memory[2] = 0x34;
  memory[3] = 0x56;
  BenchCheck check = CheckBench("/dev/ttyUSB7");
  EXPECT_TRUE(check.clean());
  EXPECT_EQ(Names(check), (std::vector<std::string>{"+device", "+access", "+open", "+echo", "+radio",
                                                    "+first block", "+line"}));
  EXPECT_EQ(check.steps[5].text, "KB300V (VHF), serial number 123456");
  EXPECT_EQ(check.steps[6].text.rfind("clean, 200 exchanges, round trip ", 0), 0u) << check.steps[6].text;
  EXPECT_EQ(line->radio.writes, 0);
  EXPECT_FALSE(line->is_open);
}

TEST_F(BenchCheckTest, TheFirstFailedStepEndsTheCheck) {
  RadioFaults stops;
  stops.answer_limit = 40;  // the first block is read, then the radio falls silent
  RadioFaults noisy;
  noisy.noise = 0.02;
  struct Case {
    const char* name;
    RadioFaults faults;
    std::string last;
    std::string text_starts;
  };
  for (const auto& c : std::vector<Case>{
           {"stops answering", stops, "-line", "exchanges failed"},
           {"noise", noisy, "-line", "exchanges failed"},
       }) {
    SCOPED_TRACE(c.name);
    BenchCheck check = Check(c.faults);
    EXPECT_FALSE(check.clean());
    ASSERT_FALSE(check.steps.empty());
    EXPECT_EQ(Names(check).back(), c.last);
    EXPECT_NE(check.steps.back().text.find(c.text_starts), std::string::npos) << check.steps.back().text;
    EXPECT_FALSE(line->is_open);
  }
}

TEST_F(BenchCheckTest, ItsLinesComeBackFromAChildsPipe) {
  BenchCheck check;
  check.port = "/dev/ttyUSB7";
  check.steps = {{"device", true, "a serial port, ftdi_sio"}, {"echo", false, "nothing echoes on /dev/tty\nUSB7"}};
  BenchCheck back;
  back.port = check.port;
  std::string lines = BenchCheckLines(check);
  std::size_t from = 0;
  for (std::size_t end; (end = lines.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_TRUE(TakeBenchCheckLine(std::string_view(lines).substr(from, end - from), back));
  ASSERT_EQ(back.steps.size(), 2u);
  EXPECT_EQ(back.steps[1].text, "nothing echoes on /dev/tty\\nUSB7");
  EXPECT_FALSE(back.steps[1].passed);
  EXPECT_FALSE(TakeBenchCheckLine("X nonsense", back));
}

}  // namespace
}  // namespace kb::cli
