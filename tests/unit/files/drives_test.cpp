/*
 * Builds a directory tree on disk, maps parts of it to drive letters, and checks how DOS paths
 * turn into host paths and back, how the current drive and directories move, and what a directory
 * search lists. Drives are numbered from 0 for A, so C is 2 and D is 3. Mappings, current
 * directories and the critical error flag are global state, so the order of calls within a test
 * matters. Tests on the fixture start with C and D mapped into the tree, while the last one resets
 * the program itself and works with the default roots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/drive_tree.h"
#include "files/drives.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "support/fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

class DriveTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    tree.File("c/radio/a1.rpd", "x");
    tree.File("c/radio/old/b1.rpd", "x");
    tree.Dir("c/Mixed");
    // Differs from its neighbour in case alone, so the tests need a host file system that tells
    // the two apart.
    tree.Dir("c/mixed");
    tree.File("c/\xC3\xA9t\xC3\xA9/n.rpd", "x");  // été/n.rpd
    tree.File("c/\xE6\x97\xA5.rpd", "x");        // 日.rpd
    tree.Dir("d/work");
    MapDrive('C', tree.Dir("c").string());
    MapDrive('D', (tree / "d").string());
  }
  // Only joins the text and creates nothing, so it can also name files that do not exist.
  std::string Host(const std::string& rel) const { return (tree / rel).string(); }
  TempTree tree;
};

TEST_F(DriveTest, AHostPathIsNamedOnTheDriveThatHoldsItMostClosely) {
  // With "/" as the root of E, the DOS path is the whole host path with its slashes turned:
  // /t/cx/s.rpd becomes E:\t\cx\s.rpd.
  auto OnRoot = [](std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return "E:" + path;
  };
  MapDrive('E', "/");
  MapDrive('F', Host("c/radio"));
  MapDrive('G', Host("c/radio"));
  // Several of these files are never created, so naming must not depend on their existence. The cx
  // row guards against comparing roots as bare text: "c" begins "cx" but does not hold it.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {Host("c/x.rpd"), "C:\\x.rpd"},
      {Host("c/radio/a1.rpd"), "F:\\a1.rpd"},  // the deeper root; of two alike, the first letter
      {Host("c/radio/old/../old/./b1.rpd"), "F:\\old\\b1.rpd"},
      {Host("d/work/s.rpd"), "D:\\work\\s.rpd"},
      {Host("cx/s.rpd"), OnRoot(Host("cx/s.rpd"))},  // only the root drive holds it
  };
  for (const auto& [host, dos] : cases) EXPECT_EQ(DosPathOfHost(host), dos) << host;
  // An empty root takes the drive away. Without E no mapped root holds /etc/passwd, so there is no
  // DOS name for it.
  MapDrive('E', "");
  EXPECT_EQ(DosPathOfHost("/etc/passwd"), std::nullopt);
}

TEST_F(DriveTest, DosTextsFindHostNamesCaseInsensitivelyExactFirst) {
  struct Case {
    const char* text;
    const char* host;  // below the tree; nullptr: not resolved
    const char* dos;
    bool exists;
  };
  // The last name may be missing, and then keeps the case it was typed in, while the directories
  // before it take the host's: RADIO\NEW.RPD gives radio\NEW.RPD. A missing directory, or a file
  // used as one, leaves the text unresolved.
  const Case cases[] = {
      {"C:\\RADIO\\A1.RPD", "c/radio/a1.rpd", "C:\\radio\\a1.rpd", true},
      {"c:\\radio\\OLD\\B1.rpd", "c/radio/old/b1.rpd", "C:\\radio\\old\\b1.rpd", true},
      {"C:\\Mixed", "c/Mixed", "C:\\Mixed", true},
      {"C:\\mixed", "c/mixed", "C:\\mixed", true},
      {"C:\\MIXED", "c/Mixed", "C:\\Mixed", true},  // no exact match: the first by name
      {"C:\\\xC3\x89T\xC3\x89\\N.RPD", "c/\xC3\xA9t\xC3\xA9/n.rpd", "C:\\\xC3\xA9t\xC3\xA9\\n.rpd", true},
      {"C:\\\xE2\x96\xA0.RPD", "c/\xE6\x97\xA5.rpd", "C:\\\xE6\x97\xA5.rpd", true},  // the stand-in as typed
      {"C:\\RADIO\\NEW.RPD", "c/radio/NEW.RPD", "C:\\radio\\NEW.RPD", false},
      {"C:/radio/./old/../A1.RPD", "c/radio/a1.rpd", "C:\\radio\\a1.rpd", true},
      {"C:\\..\\..\\..\\etc", "c/etc", "C:\\etc", false},  // never above the drive's root
      {"C:\\", "c", "C:\\", true},
      {"C:\\NONE\\X.RPD", nullptr, "", false},
      {"C:\\RADIO\\A1.RPD\\X", nullptr, "", false},
      {"Q:\\X", nullptr, "", false},
      {"1:\\X", nullptr, "", false},
  };
  for (const auto& c : cases) {
    auto got = ResolveDosPath(c.text);
    if (c.host == nullptr) {
      EXPECT_FALSE(got) << c.text;
      continue;
    }
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(fs::path(got->host), fs::path(Host(c.host))) << c.text;
    EXPECT_EQ(got->dos, c.dos) << c.text;
    EXPECT_EQ(got->exists, c.exists) << c.text;
  }
}

TEST_F(DriveTest, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(GetCurDirText(), "C:\\");
  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  EXPECT_EQ(GetCurDirText(), "C:\\radio");
  EXPECT_EQ(ResolveDosPath("OLD\\B1.RPD")->host, Host("c/radio/old/b1.rpd"));
  EXPECT_EQ(ResolveDosPath("\\Mixed")->host, Host("c/Mixed"));
  EXPECT_EQ(ResolveDosPath("..")->dos, "C:\\");

  // Another drive's directory changes without making it current.
  ASSERT_EQ(DosChDir("D:\\WORK"), 0);
  EXPECT_EQ(GetDrive(), 2);
  EXPECT_EQ(GetDriveDirText(3), "D:\\work");
  // Without a backslash after the colon the name is relative to D's own directory, \work, although
  // C is still the current drive.
  EXPECT_EQ(ResolveDosPath("D:NOTE.RPD")->host, Host("d/work/NOTE.RPD"));
  SetDrive(3);
  EXPECT_EQ(GetCurDirText(), "D:\\work");
  SetDrive(2);
  EXPECT_EQ(GetCurDirText(), "C:\\radio");

  // A file or a missing directory is not changed to.
  EXPECT_EQ(DosChDir("C:\\RADIO\\A1.RPD"), -1);
  EXPECT_EQ(DosChDir("C:\\NONE"), -1);
  EXPECT_EQ(GetCurDirText(), "C:\\radio");
}

TEST_F(DriveTest, TheProbeFailsOnAMissingOrUnusableDirectory) {
  tree.File("notadir", "x");
  MapDrive('F', (tree / "gone").string());
  MapDrive('G', (tree / "notadir").string());
  for (int disk : {5, 6}) {
    int r = SetDisk(disk);
    EXPECT_LT(r, 0) << disk;
    // The sign tells of the failure and the low 15 bits hold the code. For example, -32766 is
    // negative and leaves 2 under the mask.
    EXPECT_EQ(r & 0x7FFF, 2) << disk;
    EXPECT_EQ(GetDrive(), 2) << disk;
    // The failed probe leaves no error pending, unlike the failed lookup further down.
    EXPECT_EQ(drives.iscritical, 0) << disk;
  }
  EXPECT_GT(SetDisk(3), 0);
  EXPECT_EQ(GetDrive(), 3);

  // The directory of a working drive vanishes.
  fs::remove_all(tree / "d");
  // D is the current drive by now, so selecting it again must still probe its directory.
  EXPECT_LT(SetDisk(3), 0);
  EXPECT_FALSE(ResolveDosPath("D:\\X.RPD"));
  EXPECT_EQ(drives.iscritical, 2);  // recorded by the failed lookup
  // An error recorded elsewhere does not fail the probe of a good drive.
  EXPECT_GT(SetDisk(2), 0);
  EXPECT_EQ(GetDrive(), 2);
}

TEST_F(DriveTest, AnUnreadableDirectoryIsNotReady) {
  // Permission bits do not stop root from reading, so the probe would succeed and the test would
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  fs::permissions(tree / "d", fs::perms::none);
  EXPECT_LT(SetDisk(3), 0);
  EXPECT_EQ(GetDrive(), 2);
}

TEST_F(DriveTest, SelectingADriveThatDoesNotExistChangesNothing) {
  // 5 is the letter after E, 25 is Z, and 26 is the first number past the alphabet.
  for (int no : {4 + 1, 25, 26, 99, -1}) {
    SetDrive(no);
    EXPECT_EQ(GetDrive(), 2) << no;
    // A positive result therefore does not prove that the drive changed; SelectDisk is the call
    // that reports this.
    EXPECT_GT(SetDisk(no), 0) << no;  // no critical error either: nothing to probe
    EXPECT_EQ(GetDrive(), 2) << no;
    EXPECT_FALSE(SelectDisk(no)) << no;  // the dialogs tell the user
  }
  EXPECT_TRUE(SelectDisk(3));
  EXPECT_EQ(GetDrive(), 3);
  SetDrive(2);
  SetDrive(3);
  EXPECT_EQ(GetDrive(), 3);
}

TEST_F(DriveTest, FloppiesExistOnlyWhenMapped) {
  EXPECT_EQ(GetADriveInfo(), 0);
  EXPECT_EQ(GetBDriveInfo(), 0);
  // The small letter must map the same drive as the capital, number 0.
  MapDrive('a', tree.Dir("floppy").string());
  EXPECT_NE(GetADriveInfo(), 0);
  EXPECT_EQ(GetBDriveInfo(), 0);
  EXPECT_GT(SetDisk(0), 0);
  EXPECT_EQ(GetCurDirText(), "A:\\");
}

TEST_F(DriveTest, ListingsCarryTheAttributesOfADirectorySearch) {
  tree.Dir("c/radio/.cache");
  tree.File("c/radio/.B3.RPD", "x");
  tree.File("c/radio/B2.RPD", "twelve bytes");
  fs::create_directory_symlink(tree / "c/radio/old", tree / "c/radio/to_old");
  fs::create_symlink(tree / "c/radio/B2.RPD", tree / "c/radio/to_b2");
  // Its target is never created, so the entry has nothing to follow and is expected as a plain
  // file with no attributes.
  fs::create_symlink(tree / "c/radio/none", tree / "c/radio/dangling");
  auto search = [] {
    std::vector<std::pair<std::string, unsigned char>> found;
    EXPECT_TRUE(SearchCurDir([&found](std::string_view name, unsigned char attrib) {
      found.emplace_back(name, attrib);
    }));
    return found;
  };
  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  auto found = search();
  // Guards the two indexed reads that follow.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], (std::pair<std::string, unsigned char>{".", kAttrDirectory}));
  EXPECT_EQ(found[1], (std::pair<std::string, unsigned char>{"..", kAttrDirectory}));
  // Only the first two entries have a fixed order; the map makes the rest comparable in whatever
  // order the search finds them.
  const std::map<std::string, unsigned char> got(found.begin(), found.end());
  const std::map<std::string, unsigned char> want = {
      {".", kAttrDirectory},      {"..", kAttrDirectory},
      {"old", kAttrDirectory},    {".cache", kAttrDirectory | kAttrHidden},
      {"a1.rpd", 0},              {"B2.RPD", 0},
      {".B3.RPD", kAttrHidden},   {"to_old", kAttrDirectory},  // a link counts as what it names
      {"to_b2", 0},               {"dangling", 0},
  };
  EXPECT_EQ(got, want);
  // The map folds repeated names into one, so the sizes are compared to catch an entry listed
  // twice.
  EXPECT_EQ(found.size(), want.size());

  ASSERT_EQ(DosChDir("C:\\"), 0);
  for (const auto& [name, attrib] : search()) EXPECT_NE(name, "..");  // a root has no parent entry

  // A directory that went away cannot be searched.
  ASSERT_EQ(DosChDir("C:\\RADIO\\OLD"), 0);
  fs::remove_all(tree / "c/radio/old");
  // The search must fail before it reports a single entry, not even "." or "..".
  EXPECT_FALSE(SearchCurDir([](std::string_view, unsigned char) { ADD_FAILURE(); }));
}

TEST(DriveDefaults, StartDirectoryHomeAndRootThenTheOptions) {
  test::ResetAll();
  EXPECT_EQ(GetCurDirText(), "C:\\");
  EXPECT_EQ(drives.root[2], platform::StartDirectory());
  EXPECT_EQ(drives.root[3], platform::HomeDirectory());
  EXPECT_EQ(drives.root[4], "/");
  EXPECT_EQ(GetADriveInfo(), 0);

  TempTree tree;
  auto saved = platform::Settings().drives;
  // The options are read on reset, so they take effect only with the ResetAll below. They replace
  // the roots of A and C and leave the default of E in place.
  platform::Settings().drives = {{'a', tree.Dir("a").string()}, {'C', tree.Dir("c").string()}};
  test::ResetAll();
  EXPECT_NE(GetADriveInfo(), 0);
  EXPECT_EQ(GetDrive(), 2);
  EXPECT_EQ(drives.root[0], tree.Dir("a").string());
  EXPECT_EQ(drives.root[2], tree.Dir("c").string());
  EXPECT_EQ(drives.root[4], "/");
  // The settings outlive this test, so they are put back and the drives rebuilt from them;
  // otherwise later tests would start with these mappings.
  platform::Settings().drives = saved;
  test::ResetAll();
}

}  // namespace
}  // namespace kb
