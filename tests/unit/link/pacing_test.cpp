// How long whole transfers take on a 9600-baud wire, in virtual time: the
// steps are scheduled against the time each request was sent, so nothing
// adds up over 406 exchanges.
#include <gtest/gtest.h>

#include "link/transfer.h"
#include "support/link_fixture.h"
#include "platform/keycodes.h"

namespace kb {
namespace {

class PacingTest : public test::LinkTest {};

TEST_F(PacingTest, WholeTransfersOnTheWire) {
  struct Case {
    const char* name;
    bool fast;
    void (*command)();
    std::int64_t ms;  // until the end waits for its key
  };
  // 200 ms for the adaptor to settle, 4 ms of link check, the blocks, 150 ms of tone.
  for (const auto& c : std::vector<Case>{
           // Read answers are complete after 7 characters, write answers after
           // 11: either way 406 steps of 10 ms.
           {"Up Load, 10 ms steps", false, UpLoad, 204 + 406 * 10 + 150},
           {"Down Load, 10 ms steps", false, DownLoad, 204 + 406 * 10 + 150},
           // Each answer as soon as it is complete, 30 ms of quiet after the
           // first run (1 block) and one character after each of the other
           // 13 (12 of 16, the last 10).
           {"Up Load, fast link", true, UpLoad, 204 + (406 * 7 + 13) * 1042 / 1000 + 30 + 150},
           {"Down Load, fast link", true, DownLoad, 204 + (203 * 11 + 13) * 1042 / 1000 + 30 + 150},
       }) {
    SCOPED_TRACE(c.name);
    hl = test::ResetAll();
    line = &sim::InstallSimulatedSerial(*hl.clock);
    platform::Settings().fast_link = c.fast;
    StartEditor();
    sim::RadioSetup setup;
    setup.wire_timing = true;
    Connect(setup);
    Type("y");
    EXPECT_THROW(c.command(), platform::KeysExhausted);
    EXPECT_EQ(hl.clock->now_ms(), c.ms);
  }
}

}  // namespace
}  // namespace kb
