/*
 * Drives the Save As dialog with queued keys and checks where the file lands, what data.CurFName
 * and the title become, and what a refusal leaves behind. Enter queues its keys before the dialog
 * starts; Run then takes the dialog to its end, while Until serves where the window is examined
 * still open. Tests call SetUp again in their loops to start a case afresh, but files already in
 * the tree survive that, so a test whose cases must not see each other's files removes them
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/dos_names.h"
#include "files/drives.h"
#include "files/file_dialogs.h"
#include "files_fixture.h"
#include "platform/keycodes.h"
#include "support/write_faults.h"
#include "ui/window.h"
#include "unit/editor/editor_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::Attr;
using test::TempTree;

class SaveAsTest : public test::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    tree.Dir("c/OLD/SUB");
    tree.Dir("a");
    MapDrive('A', (tree / "a").string());
    // This directory is not created, so F is mapped but cannot be used. Q, typed in a test below,
    // is not mapped here at all.
    MapDrive('F', (tree / "gone").string());
    data.CurFName = "C:\\UNTITLED.RPD";
  }
  // Every file below the tree, as paths from its root.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    // Directories are left out, so the empty ones made by SetUp do not show up in comparisons.
    for (const auto& e : fs::recursive_directory_iterator(tree.root()))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), tree.root()).string());
    return files;
  }
  // Clears the field, which shows the current file's name, and types text.
  void Enter(const std::string& text) {
    // One Del is queued for a character of the name: C:\UNTITLED.RPD has 15 characters and its
    // last backslash at index 2, which gives 12. The count is taken from CurFName when the keys
    // are queued, so it fits a name that the field shows in full.
    const std::size_t name = data.CurFName.size() - data.CurFName.rfind('\\') - 1;
    for (std::size_t i = 0; i < name; ++i) Keys({key::Del});
    Type(text);
    Keys({key::Enter});
  }
  std::string Field() const {
    // The field is read at its full width of 50, so the blanks behind the name have to be cut off
    // before comparing.
    std::string s = ShownText(23, 11, 50);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static std::string Title() {
    std::string row = test::ScreenText(1, 80, 2);
    auto from = row.find("[ "), to = row.rfind(" ]");
    return from == std::string::npos || to == std::string::npos ? "" : row.substr(from + 2, to - from - 2);
  }
};

// A typed drive and directory are taken as DOS takes them: from the drive's
// current directory, or from its root after a backslash.
TEST_F(SaveAsTest, NamesTypedAndWhereTheFileGoes) {
  struct Case {
    std::string typed;
    const char* from;       // the current directory before
    const char* cur_fname;  // afterwards
    const char* file;       // written, below the tree
    int drive;
  };
  // Drive 0 is A and 2 is C. From C:\OLD, the name C:Y1 goes to C:\OLD\Y1.RPD but C:\Y1 goes to
  // the root. A name without an extension gets .RPD, and spaces are dropped, so three spaces give
  // the same result as an empty field.
  const Case cases[] = {
      {"", "C:\\", "C:\\UNTITLED.RPD", "c/UNTITLED.RPD", 2},
      {"TEST", "C:\\", "C:\\TEST.RPD", "c/TEST.RPD", 2},
      {"TEST.DAT", "C:\\", "C:\\TEST.DAT", "c/TEST.DAT", 2},
      {"te st.rpd", "C:\\", "C:\\TEST.RPD", "c/TEST.RPD", 2},
      {"   ", "C:\\", "C:\\UNTITLED.RPD", "c/UNTITLED.RPD", 2},
      {"A:TEST", "C:\\", "A:\\TEST.RPD", "a/TEST.RPD", 0},
      {"a:test", "C:\\", "A:\\TEST.RPD", "a/TEST.RPD", 0},
      {"\\OLD\\B1", "C:\\", "C:\\OLD\\B1.RPD", "c/OLD/B1.RPD", 2},
      {"\\old\\b1", "C:\\", "C:\\OLD\\B1.RPD", "c/OLD/B1.RPD", 2},
      {"\\OLD\\..\\B1", "C:\\", "C:\\B1.RPD", "c/B1.RPD", 2},
      {"OLD\\A1.RPD", "C:\\", "C:\\OLD\\A1.RPD", "c/OLD/A1.RPD", 2},
      {"OLD\\SUB\\A1", "C:\\", "C:\\OLD\\SUB\\A1.RPD", "c/OLD/SUB/A1.RPD", 2},
      {"SUB\\A1", "C:\\OLD", "C:\\OLD\\SUB\\A1.RPD", "c/OLD/SUB/A1.RPD", 2},
      {"\\Y1", "C:\\OLD", "C:\\Y1.RPD", "c/Y1.RPD", 2},
      {"C:\\Y1", "C:\\OLD", "C:\\Y1.RPD", "c/Y1.RPD", 2},
      {"c:\\y1", "C:\\OLD\\SUB", "C:\\Y1.RPD", "c/Y1.RPD", 2},
      {"C:Y1", "C:\\OLD", "C:\\OLD\\Y1.RPD", "c/OLD/Y1.RPD", 2},
      {"Y1", "C:\\OLD", "C:\\OLD\\Y1.RPD", "c/OLD/Y1.RPD", 2},
      {"..\\Y1", "C:\\OLD\\SUB", "C:\\OLD\\Y1.RPD", "c/OLD/Y1.RPD", 2},
      {"A:\\Y1", "C:\\OLD", "A:\\Y1.RPD", "a/Y1.RPD", 0},
      {"\x82t\x82", "C:\\", "C:\\\xC3\x89T\xC3\x89.RPD", "c/\xC3\x89T\xC3\x89.RPD", 2},  // été, in capitals
  };
  for (const auto& c : cases) {
    // The file saved by the case before is still in the tree and would spoil the comparison with a
    // single name, so both drives are emptied before SetUp makes their directories again.
    fs::remove_all(tree.root() / "c");
    fs::remove_all(tree.root() / "a");
    SetUp();
    ASSERT_EQ(DosChDir(c.from), 0) << c.from;
    Enter(c.typed);
    Run(SaveAsFile);
    EXPECT_EQ(data.CurFName, c.cur_fname) << c.typed;
    EXPECT_EQ(Files(), std::set<std::string>{c.file}) << c.typed;
    EXPECT_EQ(TempTree::Read(tree / c.file).size(), 2557u) << c.typed;
    EXPECT_EQ(GetDrive(), c.drive) << c.typed;
    // The title uses the screen's character set and CurFName the host's, where É takes two bytes,
    // so the expected name is converted before comparing.
    EXPECT_EQ(Title(), ScreenName(c.cur_fname)) << c.typed;
    EXPECT_EQ(data.JFlag, 1u) << c.typed;
    EXPECT_TRUE(hl.speaker->tones.empty()) << c.typed;
  }
  EXPECT_EQ(GetCurDirText(), "C:\\");
}

TEST_F(SaveAsTest, AnExistingFileIsFoundWhateverTheCaseOfItsHostName) {
  tree.File("c/test.rpd", "old");
  tree.File("c/\xC3\xA9t\xC3\xA9.rpd", "old");  // été.rpd
  tree.File("c/old/b1.rpd", "old");
  fs::remove_all(tree / "c/OLD");
  struct Case {
    const char* typed;
    const char* file;
  };
  const Case cases[] = {
      {"TEST", "c/test.rpd"},
      {"\x90T\x90.RPD", "c/\xC3\xA9t\xC3\xA9.rpd"},
      {"\\OLD\\B1", "c/old/b1.rpd"},
  };
  for (const auto& c : cases) {
    SetUp();
    // SetUp has just made c/OLD again, which would match the typed \OLD exactly. With it gone, the
    // dialog has to find the lower-case c/old.
    fs::remove_all(tree / "c/OLD");
    const auto before = Files();
    Enter(c.typed);
    Run(SaveAsFile);
    EXPECT_EQ(Files(), before) << c.typed << ": no second file beside it";
    EXPECT_EQ(TempTree::Read(tree / c.file).size(), 2557u) << c.typed;
    ASSERT_EQ(DosChDir("C:\\"), 0);
  }
}

TEST_F(SaveAsTest, RefusedNamesShowWhyAndPutTheCurrentNameBack) {
  struct Case {
    std::string typed;
    const char* message;
    int drive;        // current afterwards: a drive or directory reached stays
    const char* dir;
  };
  // A:\NONE\X is the one case that ends on another drive: the change to A comes before the
  // directory proves not to exist, and it is not undone. A: alone is refused for having no name
  // and leaves the drive at C. PLAIN is a regular file, so a path through it counts as a directory
  // not found.
  const Case cases[] = {
      {"*.RPD", "Can't save this filename !", 2, "C:\\"},
      {"A?.RPD", "Can't save this filename !", 2, "C:\\"},
      {"\\OLD\\*", "Can't save this filename !", 2, "C:\\"},
      {"\\OLD\\", "Can't save this filename !", 2, "C:\\"},
      {".RPD", "Can't save this filename !", 2, "C:\\"},
      {"A:", "Can't save this filename !", 2, "C:\\"},
      {"..", "Can't save this filename !", 2, "C:\\"},
      {"AB\x01" "C", "Can't save this filename !", 2, "C:\\"},
      {"\\NONE\\B1", " Can't find directory ! ", 2, "C:\\"},
      {"NONE\\B1", " Can't find directory ! ", 2, "C:\\"},
      {"OLD\\NONE\\B1", " Can't find directory ! ", 2, "C:\\"},
      {"PLAIN\\B1", " Can't find directory ! ", 2, "C:\\"},
      {"C:\\PLAIN\\B1", " Can't find directory ! ", 2, "C:\\"},
      {"A:\\NONE\\X", " Can't find directory ! ", 0, "A:\\"},
      {"F:TEST", " Please check drive...", 2, "C:\\"},
      {"Q:TEST", " Please check drive...", 2, "C:\\"},
      {"1:TEST", " Please check drive...", 2, "C:\\"},
  };
  for (const auto& c : cases) {
    // Each name is tried twice: with no further key the dialog stops at its message, and with
    // Space it goes back to the field, where the name, cursor and files can be checked.
    for (bool look_at_message : {true, false}) {
      SetUp();
      tree.File("c/PLAIN", "x");
      data.CurFName = "C:\\OLD\\A1.RPD";
      const auto before = Files();
      Enter(c.typed);
      if (!look_at_message) Keys({key::Space});
      Until(SaveAsFile);
      if (look_at_message) {
        int len = static_cast<int>(std::string(c.message).size());
        // The message is centred in 60 columns starting at column 10, so one of 26 characters
        // begins at 10 + 34 / 2 = 27.
        EXPECT_EQ(ShownText(10 + (60 - len) / 2, 12, len), c.message) << c.typed;
        EXPECT_EQ(ShownText(33, 10, 14), " System Error ") << c.typed;
        continue;
      }
      EXPECT_EQ(Field(), "A1.RPD") << c.typed;
      EXPECT_EQ(platform::Video().cur_shape, ui.ICURSOR) << c.typed;
      EXPECT_EQ(data.CurFName, "C:\\OLD\\A1.RPD") << c.typed;
      EXPECT_EQ(Files(), before) << c.typed;
      EXPECT_EQ(GetDrive(), c.drive) << c.typed;
      EXPECT_EQ(GetCurDirText(), c.dir) << c.typed;
      const bool missing_dir = std::string(c.message).starts_with(" Can't find");
      using Sound = platform::RecordingSpeaker::Sound;
      const std::vector<Sound> tones = missing_dir ? std::vector<Sound>{{65, 100}} : std::vector<Sound>{};
      EXPECT_EQ(hl.speaker->tones, tones) << c.typed << ": the warning tone for a directory that is not there";
    }
  }
  // Then a name that passes, in the same window.
  SetUp();
  Enter("*.RPD");
  Keys({key::Space});
  // The same number of Del keys fits again, because the refusal has put the unchanged current name
  // back into the field.
  Enter("GOOD");
  Run(SaveAsFile);
  EXPECT_EQ(data.CurFName, "C:\\GOOD.RPD");
  EXPECT_EQ(Title(), "C:\\GOOD.RPD");
}

TEST_F(SaveAsTest, TheWindowInEachDisplayVariant) {
  for (char variant : {char{1}, '1', '2', '3'}) {
    // Printed as a number because char{1} has no visible form; '1' to '3' therefore appear as 49
    // to 51.
    const std::string v = "variant " + std::to_string(int{variant});
    SetUp();
    test::UseVariant(variant);
    data.CurFName = "C:\\\\RADIO\\A1.RPD";
    Until(SaveAsFile);
    EXPECT_EQ(ShownText(41, 6, 14), " Save File As ") << v;
    EXPECT_EQ(ShownAttr(41, 6), Attr(ui.white, ui.gray)) << v;
    // 0xC9 and 0xBC are the upper left and lower right corners of a double-line frame in the DOS
    // character set, so the window covers columns 20 to 75 and rows 6 to 13.
    EXPECT_EQ(ShownChar(20, 6), 0xC9) << v;
    EXPECT_EQ(ShownChar(75, 13), 0xBC) << v;
    EXPECT_EQ(ShownText(22, 7, 9), "Directory") << v;
    EXPECT_EQ(ShownAttr(22, 7), Attr(ui.yellow, ui.gray)) << v;
    EXPECT_EQ(ShownText(22, 8, 10), "C:\\RADIO\\ ") << v << ": two backslashes shown as one";
    EXPECT_EQ(ShownAttr(22, 8), Attr(ui.dgray, ui.gray)) << v;
    EXPECT_EQ(ShownText(22, 10, 4), "File") << v;
    EXPECT_EQ(ShownAttr(22, 10), Attr(ui.white, ui.gray)) << v;
    // The blue strip reaches from column 22 to 73, while the name starts at 23 in colours that
    // depend on the variant.
    EXPECT_EQ(ShownAttr(22, 11), Attr(ui.white, ui.blue)) << v;
    EXPECT_EQ(ShownAttr(73, 11), Attr(ui.white, ui.blue)) << v;
    EXPECT_EQ(Field(), "A1.RPD") << v;
    uchar fore = variant == '2' || variant == '3' ? ui.black : ui.white;
    uchar back = variant == '2' ? ui.cyan : variant == '3' ? ui.gray : ui.green;
    EXPECT_EQ(ShownAttr(23, 11), Attr(fore, back)) << v;
    EXPECT_EQ(platform::Video().cur_shape, ui.ICURSOR) << v;
    EXPECT_EQ(platform::Video().cur_x, 23) << v;
  }
}

TEST_F(SaveAsTest, EscChangesNothingAndEndsInTheGrid) {
  data.CurFName = "C:\\OLD\\A1.RPD";
  data.InFlag = 2;
  data.JFlag = 2;
  Type("OTHER");
  Keys({key::Esc});
  Run(SaveAsFile);
  EXPECT_EQ(data.CurFName, "C:\\OLD\\A1.RPD");
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(platform::Video().cur_shape, ui.OFF);
  EXPECT_EQ(test::ScreenText(14, 23, 25), "F7 Up Load");
}

TEST_F(SaveAsTest, TheNameGoesToTheDirectoryBrowsedToWhileTheLineShowsTheCurrentFilesOwn) {
  tree.Dir("c/work");
  data.CurFName = "C:\\OLD\\A1.RPD";
  ASSERT_EQ(DosChDir("C:\\WORK"), 0);
  Until(SaveAsFile);
  EXPECT_EQ(ShownText(22, 8, 7), "C:\\OLD\\");
  SetUp();
  data.CurFName = "C:\\OLD\\A1.RPD";
  ASSERT_EQ(DosChDir("C:\\WORK"), 0);
  Enter("B2");
  Run(SaveAsFile);
  // The bare name joins the current directory and not the one shown, and CurFName takes the
  // directory's host spelling, work, although WORK was asked for.
  EXPECT_EQ(data.CurFName, "C:\\work\\B2.RPD");
  EXPECT_EQ(Files(), std::set<std::string>{"c/work/B2.RPD"});
  EXPECT_EQ(Title(), "C:\\work\\B2.RPD");
}

TEST_F(SaveAsTest, ANameShownShortenedOrWithStandInsSavesUnderTheRealName) {
  const std::string long_name = "a_very_long_programming_name.rpd";
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC.rpd";  // 日本.rpd
  struct Case {
    std::string name;
    const char* shown;
    std::string saved;  // the host name written
  };
  // A base name of more than 8 characters is shown as its first 7 and a ~, and a character the
  // screen has no sign for as byte 0xFE. Pressing Enter on the untouched field must still save
  // under the real name, not under the text shown.
  const Case cases[] = {
      {long_name, "a_very_~.rpd", long_name},
      {cjk, "\xFE\xFE.rpd", cjk},
  };
  for (const auto& c : cases) {
    fs::remove_all(tree / "c");
    SetUp();
    tree.File("c/" + c.name, "old");
    data.CurFName = "C:\\" + c.name;
    Until(SaveAsFile);
    EXPECT_EQ(Field(), c.shown) << c.name;

    SetUp();
    tree.File("c/" + c.name, "old");
    data.CurFName = "C:\\" + c.name;
    Keys({key::Enter});
    Run(SaveAsFile);
    EXPECT_EQ(Files(), std::set<std::string>{"c/" + c.saved}) << c.name;
    EXPECT_EQ(TempTree::Read(tree / ("c/" + c.saved)).size(), 2557u) << c.name;

    // In another directory the real name is made, in capitals where the
    // screen has them.
    SetUp();
    data.CurFName = "C:\\" + c.name;
    ASSERT_EQ(DosChDir("C:\\OLD"), 0);
    Keys({key::Enter});
    Run(SaveAsFile);
    EXPECT_EQ(data.CurFName, "C:\\OLD\\" + HostUpper(c.name)) << c.name;
    EXPECT_TRUE(fs::exists(tree / "c/OLD" / HostUpper(c.name))) << c.name;
  }
}

TEST_F(SaveAsTest, AFailedSaveKeepsTheNewName) {
  test::InstallWriteFaults();
  test::Faults().deny_create = true;
  Enter("NEW");
  Keys({key::Space});
  Run(SaveAsFile);
  EXPECT_EQ(ShownText(23, 12, 34), " Unable to save the current file. ");
  // The name is taken over before the write is tried and is not put back, so CurFName and the
  // title now name a file that does not exist.
  EXPECT_EQ(data.CurFName, "C:\\NEW.RPD");
  EXPECT_EQ(Title(), "C:\\NEW.RPD");
  EXPECT_TRUE(Files().empty());
  // The faults are kept outside the fixture, so the refusal is cleared here and does not reach a
  // later save.
  test::Faults() = {};
}

}  // namespace
}  // namespace kb
