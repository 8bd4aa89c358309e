// What the program counts as work that leaving would lose: a set changed
// since it was last saved, read from a file or a radio, or made new.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/edit_loop.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"
#include "support/drive_tree.h"
#include "support/link_fixture.h"
#include "support/write_faults.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

class UnsavedWorkTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    old_cwd_ = fs::current_path();
    fs::current_path(tree.root());  // no video.cfg
    platform::Settings().drives = {{'C', tree.Dir("c").string()}};
    Keys({key::Enter, key::Enter});  // past the logo and the band window
    StartUp("");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    LinkTest::TearDown();
  }
  static bool Unsaved() { return platform::Installed().unsaved_work(); }
  // Keys through the main loop.
  static void Edit(std::initializer_list<int> keys) {
    for (int k : keys) EditKey(k);
  }
  // Channel 1's receive frequency, typed and confirmed.
  static void EnterFrequency(const std::string& digits) {
    while (data.InFlag != kRxFreqColumn) EditKey(key::ShiftTab);
    for (char c : digits) EditKey(platform::CharKey(static_cast<unsigned char>(c)));
    EditKey(key::Enter);
  }

  test::TempTree tree;
  fs::path old_cwd_;
};

TEST_F(UnsavedWorkTest, ASetChangedSinceItWasSavedOrRead) {
  EXPECT_FALSE(Unsaved()) << "a new set";
  EnterFrequency("1500250");
  EXPECT_TRUE(Unsaved()) << "a frequency entered";
  Edit({key::AltS});
  ASSERT_TRUE(fs::exists(tree / "c/UNTITLED.RPD"));
  EXPECT_FALSE(Unsaved()) << "saved";

  // A channel option toggled, then toggled back: the set is as it was saved.
  Edit({key::F4, key::Down, key::Down, key::Space});
  EXPECT_TRUE(Unsaved()) << "scan membership toggled";
  Edit({key::Space});
  EXPECT_FALSE(Unsaved()) << "and toggled back";
  Edit({key::Esc});

  EnterFrequency("1510000");
  EXPECT_TRUE(Unsaved());
  RunCommand([] { ReadProgramFile("UNTITLED.RPD"); });
  EXPECT_FALSE(Unsaved()) << "the file read again";

  EnterFrequency("1520000");
  EXPECT_TRUE(Unsaved());
  ConParaEep();
  Connect().memory = MemoryOfImage(data.eepdata);  // a radio that holds a set of this band
  Type("y");
  KeyLater(key::Space);
  Edit({key::F7});
  EXPECT_FALSE(Unsaved()) << "a radio read";

  // A save that fails keeps the work unsaved.
  EnterFrequency("1530000");
  test::InstallWriteFaults();
  test::Faults().deny_create = true;
  Keys({key::Space});  // the message
  Edit({key::AltS});
  EXPECT_TRUE(Unsaved()) << "the save failed";
  test::Faults() = {};
}

}  // namespace
}  // namespace kb
