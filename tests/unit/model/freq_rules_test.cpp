#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/freq_rules.h"
#include "model/program_data.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

using test::ProgramTest;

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

int refusals = 0;
void CountRefusal() { ++refusals; }

TEST_F(FreqRulesTest, RasterAcceptsMultiplesOf6250Or5000HzAndRefusesTheRest) {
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
           {"148.0010", 1},
           {"148.0025", 1},
           {"148.0063", 1},
           {"999.9999", 1},
       }) {
    refusals = 0;
    EXPECT_EQ(CheckReferFreq(c.text, CountRefusal), c.result) << c.text;
    EXPECT_EQ(refusals, c.result) << c.text;  // the user is told of each refusal, once
  }
}

}  // namespace
}  // namespace kb
