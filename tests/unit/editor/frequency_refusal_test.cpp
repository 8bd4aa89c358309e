#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/grid.h"
#include "model/freq_rules.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "support/fixture.h"
#include "ui/status_line.h"
#include "ui/screen.h"

namespace kb {
namespace {

using platform::RecordingSpeaker;
using test::ProgramTest;
using test::ScreenText;

class FrequencyRefusalTest : public ProgramTest {};

TEST_F(FrequencyRefusalTest, OffRasterFrequenciesAreRefused) {
  for (std::string text : {"148.0010", "148.0025", "148.0063", "999.9999"}) {
    // Each refusal takes one key, so each round queues its own.
    Keys({key::Space});
    EXPECT_EQ(CheckReferFreq(text, InvalidFrequency), 1) << text;
  }
  EXPECT_EQ(hl.speaker->tones.size(), 4u);
}

TEST_F(FrequencyRefusalTest, RefusalShowsTheMessageWaitsForAKeyAndRestoresTheLine) {
  ShowComment();
  auto status_line = ScreenText(1, 80, 25);
  ytSetCurShape(ui.HCURSOR);
  Keys({key::F1, key::Enter});  // an extended key is taken whole
  EXPECT_EQ(CheckReferFreq("148.0010", InvalidFrequency), 1);

  // What the user saw while the program waited for the key.
  const auto& seen = hl.console->last;
  // A cell is a character and then its attribute, with x and y counted from 1. For 13, 25 the
  // character is at (24 * 80 + 12) * 2 = 3864 and the attribute at 3865.
  auto cell = [&](int x, int y) { return seen.cells[((y - 1) * 80 + (x - 1)) * 2]; };
  auto attr = [&](int x, int y) { return seen.cells[((y - 1) * 80 + (x - 1)) * 2 + 1]; };
  std::string message = " Invalid frequency entered. Press any key to continue... ";
  std::string shown;
  for (int i = 0; i < static_cast<int>(message.size()); ++i) shown += static_cast<char>(cell(13 + i, 25));
  EXPECT_EQ(shown, message);
  EXPECT_EQ(attr(13, 25), ui.red * 16 + ui.white);
  EXPECT_EQ(cell(12, 25), 0xB3);
  EXPECT_EQ(seen.cur_shape, ui.OFF);

  EXPECT_EQ(hl.speaker->tones, (std::vector<RecordingSpeaker::Sound>{{65, 100}}));
  EXPECT_EQ(ScreenText(1, 80, 25), status_line);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
  EXPECT_EQ(platform::ReadKey(), key::Enter);
}

TEST_F(FrequencyRefusalTest, MonochromeCursorShapesDuringTheMessage) {
  ui.VIDEOMODE = '3';
  SetColor();
  ui.OFF = 1;
  ui.HCURSOR = 0;
  ui.ICURSOR = 0;
  Keys({key::Esc});
  EXPECT_EQ(CheckReferFreq("148.0010", InvalidFrequency), 1);
  // The shape is 1 during the message and 0 after it, the reverse of what a fixed colour-screen
  // shape would give.
  EXPECT_EQ(hl.console->last.cur_shape, 1);
  EXPECT_EQ(platform::Video().cur_shape, 0);
}

}  // namespace
}  // namespace kb
