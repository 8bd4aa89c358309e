#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/freq_rules.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

using platform::RecordingSpeaker;
using test::ProgramTest;
using test::ScreenText;

class FreqRulesTest : public ProgramTest {};

TEST_F(FreqRulesTest, ChkFreqBandLimitsAndForms) {
  struct Case {
    char model;
    std::string text;
    int result;
  };
  for (const auto& c : std::vector<Case>{
           {1, "148.0000", 2},
           {1, "175.0000", 2},
           {1, "160.5125", 2},
           {1, "147.9999", 0},
           {1, "175.0001", 0},
           {1, "450.0000", 0},  // a UHF frequency in a VHF set
           {2, "450.0000", 2},
           {2, "470.0000", 2},
           {2, "449.9999", 0},
           {2, "470.0001", 0},
           {2, "150.0000", 0},  // a VHF frequency in a UHF set
           {1, "___.____", 1},
           {2, "___.____", 1},
           {1, "148.01__", 0},  // partly typed
           {1, "1__.___0", 0},  // an empty receive side read from an image
           {1, "148.0?25", 0},
           {1, "148x0125", 2},  // the point's place is not looked at
           {1, "___x____", 1},
           {1, "148.012", 0},   // too short
           {1, "", 0},
           {1, std::string("148.01\0" "25", 9), 0},  // ends at the NUL
           {1, "148.0125XYZ", 2},  // only eight characters count
           {1, " 48.0125", 0},
       }) {
    data.MODEL = c.model;
    EXPECT_EQ(ChkFreq(c.text), c.result) << int(c.model) << " " << c.text;
  }
}

TEST_F(FreqRulesTest, RasterAcceptsMultiplesOf6250Or5000Hz) {
  struct Case {
    std::string text;
    char result;
  };
  for (const auto& c : std::vector<Case>{
           {"148.0125", 0},  // 6.25 kHz
           {"148.0050", 0},  // 5 kHz
           {"148.0000", 0},
           {"148.0375", 0},
           {"470.0000", 0},
           {"999.9950", 0},  // the largest seven digits stay exact
           {"___.____", 0},  // the empty text is 0 Hz
       }) {
    EXPECT_EQ(CheckReferFreq(c.text), c.result) << c.text;
  }
  EXPECT_TRUE(hl.speaker->tones.empty());
  EXPECT_EQ(hl.console->presents, 0);  // nothing waited for
}

TEST_F(FreqRulesTest, OffRasterFrequenciesAreRefused) {
  for (std::string text : {"148.0010", "148.0025", "148.0063", "999.9999"}) {
    Keys({key::Space});
    EXPECT_EQ(CheckReferFreq(text), 1) << text;
  }
  EXPECT_EQ(hl.speaker->tones.size(), 4u);
}

TEST_F(FreqRulesTest, RefusalShowsTheMessageWaitsForAKeyAndRestoresTheLine) {
  ShowComment();
  auto status_line = ScreenText(1, 80, 25);
  ytSetCurShape(ui.HCURSOR);
  Keys({key::F1, key::Enter});  // an extended key is taken whole
  EXPECT_EQ(CheckReferFreq("148.0010"), 1);

  // What the user saw while the program waited for the key.
  const auto& seen = hl.console->last;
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

TEST_F(FreqRulesTest, MonochromeCursorShapesDuringTheMessage) {
  ui.VIDEOMODE = '3';
  SetColor();
  ui.OFF = 1;
  ui.HCURSOR = 0;
  ui.ICURSOR = 0;
  Keys({key::Esc});
  EXPECT_EQ(CheckReferFreq("148.0010"), 1);
  EXPECT_EQ(hl.console->last.cur_shape, 1);
  EXPECT_EQ(platform::Video().cur_shape, 0);
}

TEST_F(FreqRulesTest, ChkDigitAcceptsEveryDigit) {
  for (char c = '0'; c <= '9'; ++c) {
    for (int place : {0, 1, 2, 4, 7}) EXPECT_EQ(ChkDigit("___.____", c, place), 1);
  }
}

}  // namespace
}  // namespace kb
