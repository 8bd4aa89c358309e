/*
 * Checks how each kind of speaker turns tones into bell calls and waiting time. The tests hand
 * MakeSpeaker a bell that only counts and a VirtualClock, then read the count and now_ms to see
 * what the tones did.
 */
#include "platform/speaker.h"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/headless.h"

namespace kb::platform {
namespace {

TEST(Speaker, BellRingsOncePerToneAndWaitsItsLength) {
  VirtualClock clock;
  int rings = 0;
  auto speaker = MakeSpeaker("bell", clock, [&] { ++rings; });
  speaker->tone(65, 100);
  speaker->tone(0, 100);  // a pause: no bell, but its time
  speaker->tone(70, 100);
  EXPECT_EQ(rings, 2);
  EXPECT_EQ(clock.now_ms(), 300);
}

TEST(Speaker, NoneNeitherSoundsNorWaits) {
  VirtualClock clock;
  int rings = 0;
  auto speaker = MakeSpeaker("none", clock, [&] { ++rings; });
  speaker->tone(400, 150);
  EXPECT_EQ(rings, 0);
  EXPECT_EQ(clock.now_ms(), 0);
}

TEST(Speaker, PcSpeakerFallsBackToTheBellWithoutADevice) {
  std::string device = FindPcSpeakerDevice();
  if (!device.empty()) {
    // Opened only to learn whether the device can be written: if it can, there is no fallback to
    // test.
    int fd = open(device.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      GTEST_SKIP() << "this machine has a writable PC speaker: " << device;
    }
  }
  VirtualClock clock;
  int rings = 0;
  auto speaker = MakeSpeaker("pcspkr", clock, [&] { ++rings; });
  speaker->tone(400, 150);
  EXPECT_EQ(rings, 1);
  EXPECT_EQ(clock.now_ms(), 150);
}

}  // namespace
}  // namespace kb::platform
