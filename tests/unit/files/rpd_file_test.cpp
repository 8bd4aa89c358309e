/*
 * Checks the programming file in both directions: SaveFile must turn the set held in data into an
 * exact text layout, and ReadProgramFile must bring that text, or a looser layout of it, back as
 * the same set. A test typically gets the bytes from SavedFile, puts OtherSet in place, reads the
 * file and compares through ExpectTheFixtureSet. The set, the screen and the window count are
 * global state, where the effects of both commands are looked up. data.CurFName links the two: a
 * read sets it, and the next save writes there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menu_commands.h"
#include "model/new_set.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "files_fixture.h"
#include "model/image_codec.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// The text after the last separator is pushed even when empty, so a file ending in CR LF would
// give one part more. sep must not be empty, or the loop would not end.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + sep.size())
    parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

// Searching goes on after the inserted text; otherwise putting CR, space, CR in place of a space
// would find its own space again and not finish.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

class RpdFileTest : public test::FilesTest {
 protected:
  // The file the writer makes for the fixture's set, and the image it holds.
  std::string SavedFile() {
    RunCommand(SaveFile);
    // Taken after the save, so that it holds the entries the file was written from.
    image = data.eepdata;
    return CFile("UNTITLED.RPD");
  }
  // Puts a different set in place, so that a read has something to replace.
  static void OtherSet() {
    MakeDefaultSet(GetCurDirText());
    data.SerNo = "999999";
    data.eepdata = BlankImage();
  }
  void ExpectTheFixtureSet() const {
    // The file carries 809 entries, fewer than the image has, so the rest is not compared. A
    // failed ASSERT leaves just this helper and not the test, which is why a calling loop looks at
    // HasFailure.
    for (int k = 0; k < 809; ++k)
      ASSERT_EQ(data.eepdata[static_cast<std::size_t>(k)], image[static_cast<std::size_t>(k)]) << k;
    EXPECT_EQ(data.SerNo, "123456");
    EXPECT_EQ(data.ChBuf[0].RxFStr, "148.0125");
    EXPECT_EQ(data.ChBuf[0].TxFStr, "150.1375");
    EXPECT_EQ(data.ChBuf[41].RxFStr, "174.9875");
    EXPECT_EQ(data.ChBuf[41].TxFStr, "___.____");
    EXPECT_EQ(data.TOTTime, 12);
  }
  std::array<EepEntry, kImageSize> image{};
};

TEST_F(RpdFileTest, SaveWritesTheHeaderFiftyFullLinesAndAShortLastLine) {
  std::string file = SavedFile();
  // 28 characters of header and CR LF make 30 bytes, 50 lines of 16 entries at 3 bytes plus CR LF
  // make 2500, and the last 9 entries make 27.
  ASSERT_EQ(file.size(), 2557u);
  auto lines = Split(file, "\r\n");
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "PC Programmer Data For Radio");
  for (int i = 1; i <= 51; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    int entries = i <= 50 ? 16 : 9;
    ASSERT_EQ(line.size(), static_cast<std::size_t>(entries * 3)) << i;
    for (int j = 0; j < entries; ++j) {
      const EepEntry& e = image[static_cast<std::size_t>((i - 1) * 16 + j)];
      EXPECT_EQ(line.substr(static_cast<std::size_t>(j) * 3, 3), (std::string{e[0], e[1], ' '})) << i;
    }
  }
  EXPECT_EQ(file.back(), ' ');
  // What the image holds for this set: the header, channel 1, an empty channel.
  EXPECT_EQ(lines[1], "10 12 34 56 01 05 12 00 0< 00 06 00 00 00 00 00 ");
  // A channel takes 8 entries, or 24 characters, so this line holds two. 148.0125 stands in
  // entries 3 to 5, counted from 0, as 48 01 25, without its leading 1.
  EXPECT_EQ(lines[2].substr(0, 24), "D2 00 00 48 01 25 01 37 ");
  EXPECT_EQ(lines[2].substr(24, 24), "10 00 00 __ __ __ __ __ ");
}

TEST_F(RpdFileTest, SaveEndsBackInTheGrid) {
  data.JFlag = 2;
  for (unsigned cell : {1u, 2u, 3u, 4u}) {
    data.InFlag = cell;
    data.JobX = 50;
    data.JobY = 8;
    // Moves the cursor and changes its shape first, so that what is found afterwards must have
    // been set by the save.
    ytSetCurXy(1, 1);
    ytSetCurShape(3);
    RunCommand(SaveFile);
    bool freq_cell = cell == 1 || cell == 3;
    EXPECT_EQ(platform::Video().cur_x, 50) << cell;
    EXPECT_EQ(platform::Video().cur_y, 8) << cell;
    EXPECT_EQ(platform::Video().cur_shape, freq_cell ? ui.HCURSOR : ui.OFF) << cell;
    EXPECT_EQ(data.JFlag, 1u);
  }
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(RpdFileTest, OtherLayoutsOfTheSameEntriesReadTheSame) {
  const std::string file = SavedFile();
  const std::string body = file.substr(30);
  std::string one_per_line;  // one entry a line, a blank line between, an LF inside one entry
  for (std::size_t i = 0; i < 809; ++i) {
    // A line end adds 2 bytes after 16 entries: entry 16 starts at 16 * 3 + 2 = 50.
    std::string e = body.substr(i * 3 + i / 16 * 2, 2);
    one_per_line += i == 7 ? e.substr(0, 1) + "\n" + e.substr(1) + " \n" : e + " \n\n";
  }
  // At 5 characters an entry the text has 4045, so this LF goes in at 2022, between the two
  // characters of entry 404 and its space.
  one_per_line.insert(one_per_line.size() / 2, "\n");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"as written", file},
      {"LF line ends", Replace(file, "\r\n", "\n")},
      {"all entries on one line", file.substr(0, 30) + Replace(body, "\r\n", "")},
      {"one entry a line", file.substr(0, 30) + one_per_line},
      {"a space after the header", file.substr(0, 28) + " " + Replace(body, "\r\n", "")},
      {"CRs anywhere", Replace(file, " ", "\r \r")},
      {"Ctrl-Z then rubbish", file + "\x1A" + "garbage 00 11 22"},
      {"the last separator missing", file.substr(0, file.size() - 1)},
      {"more after the last entry", file + "\r\nZZ YY XX "},
  };
  for (const auto& c : cases) {
    tree.File("c/A1.RPD", c.bytes);
    OtherSet();
    hl.console->keys.clear();
    EXPECT_TRUE(ReadProgramFile("A1.RPD")) << c.what;
    ExpectTheFixtureSet();
    if (HasFailure()) FAIL() << c.what;
  }
}

TEST_F(RpdFileTest, FilesThatAreNotCompleteProgrammingFilesChangeNothing) {
  const std::string file = SavedFile();
  tree.Dir("c/ADIR");
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;  // written as the file unless the name is ADIR or NONE
    bool reading_shown;  // the header passed
  };
  // Entry 400 comes after 25 full lines, so the Ctrl-Z stands at 30 + 1200 + 50 = 1280 and the
  // entries behind it must not count. Dropping 2 bytes at the end splits the last entry and is
  // refused, while the test above accepts the loss of the separator alone.
  const Case cases[] = {
      {"header in capitals", "A.RPD", "PC PROGRAMMER DATA FOR RADIO" + file.substr(28), false},
      {"header one letter off", "A.RPD", "PC Programmer Data For Radia" + file.substr(28), false},
      {"shorter than the header", "A.RPD", "PC Programmer", false},
      {"empty", "A.RPD", "", false},
      {"Ctrl-Z in the header", "A.RPD", "PC Programmer\x1A Data For Radio" + file.substr(28), false},
      {"missing", "NONE.RPD", "", false},
      {"a directory", "ADIR", "", false},
      {"the header alone", "A.RPD", file.substr(0, 30), true},
      {"the last entry missing", "A.RPD", file.substr(0, file.size() - 3), true},
      {"half the last entry", "A.RPD", file.substr(0, file.size() - 2), true},
      {"Ctrl-Z at entry 400", "A.RPD", file.substr(0, 30 + 400 * 3 + 25 * 2) + "\x1A" + file.substr(1300), true},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "A.RPD") tree.File("c/A.RPD", c.bytes);
    MakeDefaultSet(GetCurDirText());
    data.SerNo = "654321";
    data.CurFName = "C:\\PREVIOUS.RPD";
    data.eepdata = image;
    // Entry 900 lies beyond the 809 a file carries, so the comparison also catches a failed read
    // that refills the whole image.
    data.eepdata[900] = {'Q', 'Q'};
    // The reading message appears at this same place; if this text still stands there, the header
    // was refused before the message came up.
    ytOutString(13, 25, ui.black, ui.gray, "reference line");
    const auto before = data.eepdata;
    hl.console->keys.clear();
    hl.console->push(key::Enter);
    EXPECT_FALSE(ReadProgramFile(c.name)) << c.what;
    EXPECT_EQ(ShownText(32, 12, 16), "  Invalid File !") << c.what;
    EXPECT_EQ(ShownText(13, 25, 11), c.reading_shown ? " Reading..." : "reference l") << c.what;
    EXPECT_TRUE(hl.console->keys.empty()) << c.what;
    EXPECT_EQ(data.eepdata, before) << c.what;
    EXPECT_EQ(data.SerNo, "654321") << c.what;
    EXPECT_EQ(data.CurFName, "C:\\PREVIOUS.RPD") << c.what;
    EXPECT_EQ(windows.WCnT, 0) << c.what;
  }
}

TEST_F(RpdFileTest, AFileReadBecomesTheCurrentFileAndIsSavedBackThere) {
  const std::string file = SavedFile();
  tree.File("c/RADIO/A1.RPD", file);
  tree.File("c/B2.RPD", file);

  OtherSet();
  ASSERT_TRUE(ReadProgramFile("B2.RPD"));
  EXPECT_EQ(data.CurFName, "C:\\B2.RPD");

  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  OtherSet();
  data.JFlag = 2;
  ASSERT_TRUE(ReadProgramFile("A1.RPD"));
  ExpectTheFixtureSet();
  EXPECT_EQ(data.CurFName, "C:\\RADIO\\A1.RPD");
  EXPECT_EQ(test::ScreenText(31, 49, 2), "[ C:\\RADIO\\A1.RPD ]");
  EXPECT_EQ(data.oldc.B1, 20);
  EXPECT_EQ(data.oldc.B2, 6);
  EXPECT_EQ(platform::Video().cur_shape, ui.OFF);
  EXPECT_EQ(data.WorkCh, 0);
  EXPECT_EQ(data.InFlag, 1u);

  // Saved back to the same path after a change.
  data.ChBuf[2].RxFStr = "160.0000";
  RunCommand(SaveFile);
  std::string again = TempTree::Read(tree / "c/RADIO/A1.RPD");
  ASSERT_EQ(again.size(), 2557u);
  EXPECT_NE(again, file);
  // Channel index 2 starts at entry 16 + 2 * 8 = 32, the beginning of the third line of entries,
  // hence the two lines of 50 bytes. Three entries further on, 160.0000 is written as 60 00 0_.
  EXPECT_EQ(again.substr(30 + 2 * 50 + 3 * 3, 5 * 3), "60 00 0_ __ __ ");
}

TEST_F(RpdFileTest, ANewSetIsSavedAsUntitledInTheDirectoryCurrentWhenItWasMade) {
  tree.Dir("c/WORK");
  MakeDefaultSet(GetCurDirText());
  EXPECT_EQ(data.CurFName, "C:\\UNTITLED.RPD");
  ASSERT_EQ(DosChDir("C:\\WORK"), 0);
  MakeDefaultSet(GetCurDirText());
  EXPECT_EQ(data.CurFName, "C:\\WORK\\UNTITLED.RPD");
  ASSERT_EQ(DosChDir("C:\\"), 0);  // moving on does not move the set's file
  RunCommand(SaveFile);
  EXPECT_EQ(TempTree::Read(tree / "c/WORK/UNTITLED.RPD").size(), 2557u);
  EXPECT_FALSE(fs::exists(tree / "c/UNTITLED.RPD"));
}

TEST_F(RpdFileTest, ReadingEmptiesChannelsOutsideTheBand) {
  // 150.0000 lies between the two frequencies that channel 0 keeps, yet it is emptied too: one
  // frequency outside the band costs the channel both.
  SetChannel(5, "100.0000", "150.0000");
  tree.File("c/A1.RPD", SavedFile());
  OtherSet();
  ASSERT_TRUE(ReadProgramFile("A1.RPD"));
  EXPECT_EQ(data.ChBuf[5].RxFStr, "___.____");
  EXPECT_EQ(data.ChBuf[5].TxFStr, "___.____");
  EXPECT_EQ(data.ChBuf[5].RefFreq, 1);
  EXPECT_EQ(data.ChBuf[0].RxFStr, "148.0125");
}

}  // namespace
}  // namespace kb
