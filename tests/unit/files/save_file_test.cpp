/*
 * Checks that a save either replaces the file completely or leaves it as it was, and that it
 * reaches the right file through other letter case and links. The write faults make a chosen step
 * fail, such as creating, writing, flushing, closing or renaming. SaveExpectingFailure then runs
 * the command and checks the message and the state of the program, while the test itself compares
 * the old bytes and the names in the directory. Faults stay set until cleared, so a case clears
 * them before arranging its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "shell/menu_commands.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "files_fixture.h"
#include "platform/host_fs.h"
#include "platform/keycodes.h"
#include "support/write_faults.h"
#include "ui/window.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::Faults;
using test::TempTree;

class SaveFileTest : public test::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    test::InstallWriteFaults();
  }
  std::set<std::string> Names(const fs::path& dir) const {
    std::set<std::string> names;
    // Links and directories are listed as well as files, so a leftover temporary file shows up
    // whatever it is called.
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  // Saves with a failure set up; the message must show and be acknowledged.
  void SaveExpectingFailure(const char* what) {
    hl.console->keys.clear();
    // The queue must be empty afterwards, which shows that the message waited for this key.
    hl.console->push(key::Esc);
    RunCommand(SaveFile);
    EXPECT_EQ(ShownText(23, 12, 34), " Unable to save the current file. ") << what;
    EXPECT_EQ(ShownText(13, 25, 10), " Saving...") << what;
    EXPECT_TRUE(hl.console->keys.empty()) << what;
    EXPECT_EQ(windows.WCnT, 0) << what;
    EXPECT_EQ(data.JFlag, 1u) << what;
  }
};

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const std::string old_bytes = "an older file\r\nwith its own bytes\x1A";
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // Tests run as root, whom a read-only directory does not stop: the
  // directory's refusal to take a new file comes through the write seam.
  const Case cases[] = {
      {"directory refuses new files", [] { Faults().deny_create = true; }},
      {"disk full after 1000 bytes", [] { Faults().fail_after_bytes = 1000; }},
      {"disk full at once", [] { Faults().fail_after_bytes = 0; }},
      {"disk full before the last byte", [] { Faults().fail_after_bytes = 2556; }},
      {"flush fails", [] { Faults().fail_sync = true; }},
      {"close fails", [] { Faults().fail_close = true; }},
      {"rename fails", [] { Faults().fail_rename = true; }},
  };
  for (const auto& c : cases) {
    tree.File("c/UNTITLED.RPD", old_bytes);
    const auto names = Names(tree / "c");
    // The fault of the case before must go, or two would act together. In the table, a limit of
    // 2556 bytes stops the file of 2557 at its very last byte, when a save writing straight over
    // the old file would already have destroyed it.
    Faults() = {};
    c.arrange();
    SaveExpectingFailure(c.what);
    EXPECT_EQ(CFile("UNTITLED.RPD"), old_bytes) << c.what;
    EXPECT_EQ(Names(tree / "c"), names) << c.what << ": a temporary file was left";
  }
  Faults() = {};
  // With nothing in its way the same save has to succeed, which ties the failures above to the
  // faults.
  RunCommand(SaveFile);
  EXPECT_EQ(CFile("UNTITLED.RPD").size(), 2557u);
  EXPECT_EQ(Names(tree / "c"), std::set<std::string>{"UNTITLED.RPD"});
}

TEST_F(SaveFileTest, NamesThatCannotBeWrittenShowTheMessage) {
  tree.Dir("c/ADIR");
  MapDrive('F', (tree / "gone").string());
  // In order: a directory that does not exist, a directory where the file should be, no file name,
  // a drive whose directory is not there, and a drive not mapped here.
  for (const char* name : {"C:\\NONE\\X.RPD", "C:\\ADIR", "C:\\", "F:\\X.RPD", "Q:\\X.RPD"}) {
    data.CurFName = name;
    SaveExpectingFailure(name);
  }
  EXPECT_EQ(Names(tree / "c"), std::set<std::string>{"ADIR"});
}

TEST_F(SaveFileTest, AReadOnlyDirectoryForAUserOtherThanRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  tree.File("c/UNTITLED.RPD", "old");
  fs::permissions(tree / "c", fs::perms::owner_read | fs::perms::owner_exec);
  SaveExpectingFailure("read-only directory");
  // Without write permission the file could not be removed from the directory later. The helper
  // uses EXPECT, which does not leave the test, so this line is reached after a failure too.
  fs::permissions(tree / "c", fs::perms::owner_all);
  EXPECT_EQ(CFile("UNTITLED.RPD"), "old");
}

TEST_F(SaveFileTest, ASecondSaveReplacesTheFileKeepingItsMode) {
  RunCommand(SaveFile);
  const std::string first = CFile("UNTITLED.RPD");
  fs::permissions(tree / "c/UNTITLED.RPD", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read);
  data.ChBuf[1].RxFStr = "151.2500";
  RunCommand(SaveFile);
  const std::string second = CFile("UNTITLED.RPD");
  ASSERT_EQ(second.size(), 2557u);
  EXPECT_NE(second, first);
  // Channel index 1 is the second group of 8 entries on its line: 30 + 50 + 24 leads to the group
  // and 9 more to 151.2500, at offset 113.
  EXPECT_EQ(second.substr(30 + 50 + 8 * 3 + 3 * 3, 9), "51 25 0_ ");
  // A file put in place by a rename brings its own mode along, so the old mode has to be carried
  // over to it.
  EXPECT_EQ(fs::status(tree / "c/UNTITLED.RPD").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveFileTest, ANameInOtherCaseAndALinkAreWrittenThrough) {
  tree.File("c/radio/untitled.rpd", "old");
  tree.File("c/real.rpd", "old");
  fs::create_symlink(tree / "c/real.rpd", tree / "c/LINK.RPD");
  data.CurFName = "C:\\RADIO\\UNTITLED.RPD";
  RunCommand(SaveFile);
  EXPECT_EQ(TempTree::Read(tree / "c/radio/untitled.rpd").size(), 2557u);
  EXPECT_EQ(Names(tree / "c/radio"), std::set<std::string>{"untitled.rpd"});
  data.CurFName = "C:\\LINK.RPD";
  RunCommand(SaveFile);
  EXPECT_TRUE(fs::is_symlink(tree / "c/LINK.RPD"));
  EXPECT_EQ(CFile("real.rpd").size(), 2557u);
}

// A link whose file does not exist yet is written through as well: the file
// is created where the link points, and the link stays a link.
TEST_F(SaveFileTest, ADanglingLinkIsWrittenThrough) {
  tree.Dir("c/sets");
  struct Case {
    const char* name;
    // A relative target counts from the directory the link is in: ../up.rpd held by c/sets/UP.RPD
    // means c/up.rpd.
    fs::path link, points_to, file;  // the link, what it holds, the file that must appear
  };
  const Case cases[] = {
      {"absolute", "c/ABS.RPD", tree / "c/sets/abs.rpd", "c/sets/abs.rpd"},
      {"relative", "c/REL.RPD", "sets/rel.rpd", "c/sets/rel.rpd"},
      {"relative to its own directory", "c/sets/UP.RPD", "../up.rpd", "c/up.rpd"},
      {"a chain", "c/CHAIN.RPD", "ABS2.RPD", "c/sets/abs2.rpd"},
  };
  // The chain case points at this link, so the save has to follow two links before it finds the
  // place for the file.
  fs::create_symlink(tree / "c/sets/abs2.rpd", tree / "c/ABS2.RPD");
  for (const Case& c : cases) {
    fs::create_symlink(c.points_to, tree / c.link);
    ASSERT_FALSE(fs::exists(tree / c.file)) << c.name;
    // Turns c/sets/UP.RPD into sets/UP.RPD and then into C:\sets\UP.RPD.
    std::string dos = "C:\\" + c.link.lexically_relative("c").string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    data.CurFName = dos;
    RunCommand(SaveFile);
    EXPECT_TRUE(fs::is_symlink(tree / c.link)) << c.name;
    EXPECT_EQ(TempTree::Read(tree / c.file).size(), 2557u) << c.name;
    EXPECT_EQ(windows.WCnT, 0) << c.name << ": no message";
  }
  // Links that lead round in a circle name no file: the save fails, and
  // changes nothing.
  fs::create_symlink("LOOP2.RPD", tree / "c/LOOP1.RPD");
  fs::create_symlink("LOOP1.RPD", tree / "c/LOOP2.RPD");
  const auto names = Names(tree / "c");
  data.CurFName = "C:\\LOOP1.RPD";
  SaveExpectingFailure("a loop of links");
  EXPECT_TRUE(fs::is_symlink(tree / "c/LOOP1.RPD"));
  EXPECT_EQ(Names(tree / "c"), names);
}

}  // namespace
}  // namespace kb
