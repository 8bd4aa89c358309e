/*
 * Drives the Open dialog from end to end: a test queues keys, runs LoadFile and then compares the
 * console's last picture, the global filedlg and data, and the speaker's tones with what is
 * expected. Until stops the command at the first key wait past the queue, so the dialog can be
 * seen while open; Run expects it to close by itself. Files live in a temporary tree whose
 * subdirectories are mapped to drive letters. Several tests call SetUp again for each case, which
 * renews the set and the drive maps but leaves the files made in the tree. Others call FindFile,
 * ChangeDir or DosChDir directly, without the dialog.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shell/menu_commands.h"
#include "files/dos_names.h"
#include "files/drives.h"
#include "files/file_dialogs.h"
#include "files/file_list.h"
#include "files/rpd_file.h"
#include "files_fixture.h"
#include "platform/keycodes.h"
#include "support/headless.h"
#include "ui/window.h"
#include "unit/editor/editor_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::Attr;
using test::TempTree;

// Pitch in hertz and length in milliseconds of the warning tone, in the order in which Tones pairs
// them.
constexpr std::pair<int, int> kWarning{65, 100};

// A console that can change the files between two keys, as another program
// might while the dialog waits.
class HookedConsole : public platform::HeadlessConsole {
 public:
  using HeadlessConsole::HeadlessConsole;
  // The count is taken before the key is fetched, so it includes the key about to be read. With
  // Tab, Down, Enter queued and hook_at 1, the hook runs after Down was handled and before Enter
  // is read.
  int wait_key(int timeout_ms) override {
    // The hook is emptied before it is called, so it runs once even if the dialog waits again with
    // the same number of keys left.
    if (hook && keys.size() == hook_at) std::exchange(hook, nullptr)();
    return HeadlessConsole::wait_key(timeout_ms);
  }
  // Work to do in the middle of a command; an empty function means there is nothing to run.
  std::function<void()> hook;
  std::size_t hook_at = 0;  // run when this many keys are left
};

// Removes trailing blanks only, so a shifted text still fails its comparison. A field of nothing
// but blanks becomes empty, which Page and SlotIn take as a place without an entry.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Adds a second drive, a ready programming file and readers for the parts of the dialog's picture.
// The readers use fixed screen coordinates, so moving the dialog means changing Place, Field and
// MessageShown together with the literal positions in the tests.
class OpenTest : public test::FilesTest {
 protected:
  // C: and D: are the mapped drives, and the empty path keeps E: out of the list. The file is
  // formatted from the set the base fixture has just filled, so it holds serial number 123456 and
  // 148.0125 on the first channel, the values tests look for after a load.
  void SetUp() override {
    FilesTest::SetUp();
    MapDrive('D', tree.Dir("d").string());
    MapDrive('E', "");
    file = ProgramFile();
  }
  // Column and row of a list place. The page is two columns of ten, filled downwards: place 9 is
  // (18, 20), place 10 starts the second column at (34, 11) and place 19 is (34, 20).
  static std::pair<int, int> Place(int k) { return {k < 10 ? 18 : 34, k < 10 ? 11 + k : k + 1}; }
  // The text at place k of the list page, as last shown.
  std::string Slot(int k) const {
    // A place is 14 characters wide, so the first column covers 18 to 31 and stays clear of the
    // bar at 32.
    auto [x, y] = Place(k);
    return Trim(ShownText(x, y, 14));
  }
  // Stops at the first blank place, so it gives the entries of the page without the unused places
  // after them.
  std::vector<std::string> Page() const {
    std::vector<std::string> page;
    for (int k = 0; k < 20 && !Slot(k).empty(); ++k) page.push_back(Slot(k));
    return page;
  }
  // The place whose entry is drawn in attr (the selected one), -1 for none.
  int SlotIn(uchar attr) const {
    // All twenty places are searched even after a hit, so that a highlight left behind on an old
    // entry is reported as a failure. Blank places are skipped, whatever their colours.
    int found = -1;
    for (int k = 0; k < 20; ++k) {
      auto [x, y] = Place(k);
      if (!Slot(k).empty() && ShownAttr(x, y) == attr) {
        EXPECT_EQ(found, -1) << "two entries in the selected colours";
        found = k;
      }
    }
    return found;
  }
  // The field spans columns 18 to 59; the frame colour checks look at 17 and 60, just outside it.
  std::string Field() const { return Trim(ShownText(18, 8, 42)); }
  // The file name on the editor's top frame line.
  static std::string Title() {
    // Takes what stands between the first "[ " and the last " ]" of the row, so a bracket inside
    // the name does no harm. Without both marks the result is empty.
    std::string row = test::ScreenText(1, 80, 2);
    auto from = row.find("[ "), to = row.rfind(" ]");
    return from == std::string::npos || to == std::string::npos ? "" : row.substr(from + 2, to - from - 2);
  }
  // Checks the box title and the text centred in 60 columns from column 10. The long width
  // expression comes down to the length of the text: for 22 characters the start is 10 + 19 = 29
  // and the width (9 + 19 + 22) - 29 + 1 = 22.
  bool MessageShown(const std::string& text) const {
    return ShownText(33, 10, 14) == " System Error " && ShownText(10 + (60 - static_cast<int>(text.size())) / 2, 12, (9 + (60 - static_cast<int>(text.size())) / 2 +
                                                               static_cast<int>(text.size())) - (10 + (60 - static_cast<int>(text.size())) / 2) + 1) == text;
  }
  std::vector<std::pair<int, int>> Tones() const {
    std::vector<std::pair<int, int>> t;
    for (auto s : hl.speaker->tones) t.emplace_back(s.hz, s.ms);
    return t;
  }
  // The names of the list as FindFile built it.
  static std::vector<std::string> Listed() {
    // Reads the list itself and not the screen, so names appear in host spelling, unshortened and
    // without the angle brackets the page puts round drives and directories.
    std::vector<std::string> names;
    for (const auto& e : filedlg.prbuf) names.push_back(e.buf);
    return names;
  }
  void Downs(int n) {
    for (int i = 0; i < n; ++i) Keys({key::Down});
  }
  // Puts a HookedConsole in place of the fixture's. Call it after SetUp and before queuing keys,
  // because the new console has a queue of its own.
  HookedConsole* Hook() {
    auto console = std::make_unique<HookedConsole>(*hl.clock);
    auto* raw = console.get();
    platform::Installed().console = std::move(console);
    // The installed pointer owns the new console and the old one goes with the assignment, so
    // hl.console must be pointed at the new object or it would dangle.
    hl.console = raw;
    return raw;
  }

  std::string file;  // a complete programming file of the fixture's set
};

// The entries of a host directory in the order the file system gives them.
std::vector<std::string> HostOrder(const fs::path& dir, const std::function<bool(const fs::directory_entry&)>& take) {
  // A directory iterator gives no particular order, so tests ask the same directory for its order
  // instead of writing one down that holds on one file system only.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (take(e)) names.push_back(e.path().filename().string());
  return names;
}

// Builds the expected list from the host directory for several patterns. Hidden names must not
// appear, and directories are listed whatever the pattern is, so DIR.RPD stays a directory and is
// there for B*.RPD too.
TEST_F(OpenTest, TheListHoldsDrivesThenDirectoriesThenMatchingFilesInTheOrderFound) {
  MapDrive('A', tree.Dir("floppy").string());
  for (const char* f : {"A1.RPD", "B2.RPD", "b3.rpd", ".x.rpd", "notes.txt", "old.rpd.bak"})
    tree.File(std::string("c/radio/") + f, "x");
  tree.Dir("c/radio/old");
  tree.Dir("c/radio/.cache");
  tree.Dir("c/radio/DIR.RPD");
  fs::create_directory_symlink("old", tree / "c/radio/link");
  fs::create_symlink("loop", tree / "c/radio/loop");  // a link to itself
  const fs::path radio = tree / "c/radio";
  auto visible = [](const fs::directory_entry& e) { return e.path().filename().string()[0] != '.'; };
  auto is_dir = [](const fs::directory_entry& e) {
    std::error_code ec;
    // The overload with an error code is needed: for the link to itself the other one would throw.
    // Here it gives false, so "loop" counts as a file and shows up under *.* only.
    return e.is_directory(ec);  // a loop of links is no directory
  };
  auto dirs = HostOrder(radio, [&](const fs::directory_entry& e) { return visible(e) && is_dir(e); });
  auto files = [&](const std::function<bool(const std::string&)>& match) {
    return HostOrder(radio, [&](const fs::directory_entry& e) {
      return visible(e) && !is_dir(e) && match(e.path().filename().string());
    });
  };
  // Matching ignores case, so the expectation folds names first: B*.RPD must find both B2.RPD and
  // b3.rpd.
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  struct Case {
    const char* pattern;
    std::function<bool(const std::string&)> match;
  };
  // An empty pattern matches no file, which leaves drives and directories in the list. old.rpd.bak
  // checks that *.RPD is held against the whole name and not just a part of it.
  const Case cases[] = {
      {"*.RPD", [&](const std::string& n) { return upper(n).ends_with(".RPD"); }},
      {"B*.RPD", [&](const std::string& n) { return upper(n).starts_with("B") && upper(n).ends_with(".RPD"); }},
      {"?3.RPD", [&](const std::string& n) { return upper(n) == "B3.RPD"; }},
      {"*.*", [](const std::string&) { return true; }},
      {"", [](const std::string&) { return false; }},
  };
  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  for (const auto& c : cases) {
    filedlg.findname = c.pattern;
    FindFile();
    std::vector<std::string> want{"A:\\", "C:\\", "D:\\", ".."};
    want.insert(want.end(), dirs.begin(), dirs.end());
    auto f = files(c.match);
    want.insert(want.end(), f.begin(), f.end());
    EXPECT_EQ(Listed(), want) << c.pattern;
    EXPECT_EQ(filedlg.COUNT, want.size()) << c.pattern;
    for (const auto& e : filedlg.prbuf) {
      if (e.buf.size() == 3 && e.buf[1] == ':') {
        EXPECT_EQ(e.attrib, kAttrDrive) << e.buf;
      } else if (e.buf == ".." || e.buf == "old" || e.buf == "link" || e.buf == "DIR.RPD") {
        EXPECT_EQ(e.attrib, kAttrDirectory) << e.buf;
      } else {
        // Only the directory bit is tested here, so other attribute bits of a file may be set.
        EXPECT_EQ(e.attrib & kAttrDirectory, 0) << e.buf;
      }
    }
  }
  // Drives after a letter that is not mapped are listed too; a drive's root
  // has no "..".
  MapDrive('H', tree.Dir("h").string());
  ASSERT_EQ(DosChDir("C:\\"), 0);
  filedlg.findname = "*.RPD";
  FindFile();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A:\\", "C:\\", "D:\\", "H:\\", "radio"}));
  for (const auto& name : Listed()) EXPECT_NE(name, "..");
  // Drives count from 0 for A:, so 2 is C:. Going through the drives for the list must leave the
  // current one alone.
  EXPECT_EQ(GetDrive(), 2);
}

// Opens the dialog with no keys queued, so what is checked is its first picture, with the focus in
// the Name field, once for each display variant.
TEST_F(OpenTest, TheDialogAsItOpensInEachDisplayVariant) {
  tree.File("c/radio/A1.RPD", file);
  struct Case {
    char variant;
    uchar field_fore, field_back;  // the Name field while edited
    uchar sel_fore, sel_back;      // the selected entry without the focus
    uchar fore;                    // the other entries
    bool bars_at_edges, shadows;
  };
  // The number 1 and the character '1' are two different variants. The failure text prints the
  // value as a number, so they read "variant 1" and "variant 49".
  for (char variant : {char{1}, '1', '2', '3'}) {
    // SetUp runs SetColor, so the variant has to be chosen after it.
    SetUp();
    test::UseVariant(variant);
    tree.File("c/radio/A1.RPD", file);
    ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
    const bool plain = variant == '2' || variant == '3';
    // Expected colours worked out from the variant. For '3' that is a black on gray field, a
    // selected entry in yellow on green, other entries in white, bars at the edges and no shadows;
    // for '1' a yellow on green field, a selected entry in white on cyan, other entries in black,
    // no edge bars, but shadows.
    const Case c{variant,
                 plain ? ui.black : ui.yellow,
                 variant == '2' ? ui.white : variant == '3' ? ui.gray : ui.green,
                 variant == '3' ? ui.yellow : ui.white,
                 variant == '3' ? ui.green : ui.cyan,
                 plain ? ui.white : ui.black,
                 plain,
                 variant == '1'};
    Until(LoadFile);
    const std::string v = "variant " + std::to_string(int{c.variant});
    EXPECT_EQ(ShownText(34, 5, 13), " Open a File ") << v;
    EXPECT_EQ(ShownAttr(34, 5), Attr(ui.white, ui.gray)) << v;
    EXPECT_EQ(ShownChar(10, 5), 0xC9) << v;
    EXPECT_EQ(ShownChar(70, 22), 0xBC) << v;
    EXPECT_EQ(ShownText(12, 7, 6), "Name :") << v;
    EXPECT_EQ(ShownAttr(12, 7), Attr(ui.yellow, ui.gray)) << v;
    EXPECT_EQ(ShownText(12, 10, 6), "Files ") << v;
    // The field shows the directory in capitals although its host name is "radio".
    EXPECT_EQ(Field(), "C:\\RADIO\\*.RPD") << v;
    EXPECT_EQ(ShownAttr(18, 8), Attr(c.field_fore, c.field_back)) << v;
    EXPECT_EQ(ShownAttr(17, 8), Attr(ui.white, ui.blue)) << v;
    EXPECT_EQ(ShownAttr(60, 8), Attr(ui.white, ui.blue)) << v;
    EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR) << v;
    EXPECT_EQ(platform::Video().cur_x, 18) << v;
    // The list without the focus: drives, "..", the file.
    EXPECT_EQ(Page(), (std::vector<std::string>{"<C:\\>", "<D:\\>", "<..>", "A1.RPD"})) << v;
    EXPECT_EQ(ShownAttr(18, 11), Attr(c.sel_fore, c.sel_back)) << v;
    EXPECT_EQ(ShownAttr(18, 12), Attr(c.fore, ui.cyan)) << v;
    // Row 15 of the second column has no entry with four names listed, so this is the colour of
    // the empty list area.
    EXPECT_EQ(ShownAttr(40, 15), Attr(ui.white, ui.cyan)) << v;
    for (int y = 11; y <= 20; ++y) {
      EXPECT_EQ(ShownChar(32, y), 0xDD) << v << " row " << y;
      EXPECT_EQ(ShownAttr(32, y), Attr(ui.blue, ui.cyan)) << v;
      EXPECT_EQ(ShownChar(14, y), c.bars_at_edges ? 0xDD : ' ') << v;
      EXPECT_EQ(ShownChar(50, y), c.bars_at_edges ? 0xDD : ' ') << v;
    }
    EXPECT_EQ(ShownText(54, 16, 7), "  O K  ") << v;
    EXPECT_EQ(ShownText(54, 18, 8), " Cancel ") << v;
    EXPECT_EQ(ShownAttr(54, 16), Attr(ui.white, ui.green)) << v;
    EXPECT_EQ(ShownAttr(61, 18), Attr(ui.white, ui.green)) << v;
    if (c.shadows) {
      EXPECT_EQ(ShownChar(61, 16), 0xDF) << v;
      EXPECT_EQ(ShownChar(55, 17), 0xDC) << v;
      EXPECT_EQ(ShownChar(62, 18), 0xDF) << v;
      EXPECT_EQ(ShownChar(62, 19), 0xDC) << v;
      EXPECT_EQ(ShownAttr(55, 19), Attr(ui.gray, ui.black)) << v;
    } else {
      EXPECT_EQ(ShownChar(55, 17), ' ') << v;
      EXPECT_EQ(ShownAttr(55, 17), Attr(ui.white, ui.gray)) << v;
    }
  }
}

// Stops the dialog at the list, at OK and at Cancel in turn. Each stop needs a fresh SetUp,
// because Until leaves the command by an exception in the middle of its work.
TEST_F(OpenTest, FocusMarksOfTheListAndTheButtonsInEachDisplayVariant) {
  for (char variant : {char{1}, '1', '2', '3'}) {
    const std::string v = "variant " + std::to_string(int{variant});
    SetUp();
    test::UseVariant(variant);
    uchar sel_fore = variant == '2' || variant == '3' ? ui.black : ui.yellow;
    uchar sel_back = variant == '2' ? ui.cyan : variant == '3' ? ui.gray : ui.green;
    // A button with the focus wears the same colours as the selected entry of a list with the
    // focus.
    uchar button_fore = sel_fore, button_back = sel_back;

    Keys({key::Tab});
    Until(LoadFile);
    EXPECT_EQ(SlotIn(Attr(sel_fore, sel_back)), 0) << v;
    EXPECT_EQ(ShownAttr(18, 12), Attr(variant == '2' || variant == '3' ? ui.white : ui.black, ui.cyan)) << v;
    EXPECT_EQ(platform::Video().cur_shape, ui.OFF) << v;

    SetUp();
    test::UseVariant(variant);
    Keys({key::Tab, key::Tab});
    Until(LoadFile);
    // On OK the highlight covers the whole label, columns 54 to 60. On Cancel it covers only the
    // six letters, 55 to 60, and the blanks at 54 and 61 keep the normal colours.
    EXPECT_EQ(ShownAttr(54, 16), Attr(button_fore, button_back)) << v;
    EXPECT_EQ(ShownAttr(60, 16), Attr(button_fore, button_back)) << v;
    EXPECT_EQ(ShownAttr(55, 18), Attr(ui.white, ui.green)) << v;

    SetUp();
    test::UseVariant(variant);
    Keys({key::Tab, key::Tab, key::Tab});
    Until(LoadFile);
    EXPECT_EQ(ShownAttr(54, 16), Attr(ui.white, ui.green)) << v;
    EXPECT_EQ(ShownAttr(54, 18), Attr(ui.white, ui.green)) << v;  // the blank before the word
    EXPECT_EQ(ShownAttr(55, 18), Attr(button_fore, button_back)) << v;
    EXPECT_EQ(ShownAttr(60, 18), Attr(button_fore, button_back)) << v;
    EXPECT_EQ(ShownAttr(61, 18), Attr(ui.white, ui.green)) << v;
  }
}

// Counts the stops in both directions: four Tabs or four Shift+Tabs come back to the Name field,
// and one Shift+Tab from there goes to Cancel.
TEST_F(OpenTest, TabAndShiftTabGoRoundTheFourStops) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int stop;  // 1 Name field, 2 list, 3 OK, 4 Cancel
  };
  // In the last case Left, F1 and x do nothing in the list and Down does nothing on OK, so the
  // three Tabs alone count and end on stop 4.
  const Case cases[] = {
      {"Tab", {key::Tab}, 2},
      {"Tab Tab", {key::Tab, key::Tab}, 3},
      {"Tab x3", {key::Tab, key::Tab, key::Tab}, 4},
      {"Tab x4", {key::Tab, key::Tab, key::Tab, key::Tab}, 1},
      {"Shift+Tab", {key::ShiftTab}, 4},
      {"Shift+Tab x2", {key::ShiftTab, key::ShiftTab}, 3},
      {"Shift+Tab x3", {key::ShiftTab, key::ShiftTab, key::ShiftTab}, 2},
      {"Shift+Tab x4", {key::ShiftTab, key::ShiftTab, key::ShiftTab, key::ShiftTab}, 1},
      {"keys of no meaning", {key::Tab, key::Left, key::F1, 'x', key::Tab, key::Down, key::Tab}, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    for (int k : c.keys) Keys({k});
    Until(LoadFile);
    EXPECT_EQ(filedlg.menu_index, c.stop) << c.what;
    // The focus must be visible in one place only: the list shows its focused colours at stop 2
    // and nowhere else, and likewise the buttons and the cursor at their own stops.
    EXPECT_EQ(SlotIn(Attr(ui.yellow, ui.green)), c.stop == 2 ? 0 : -1) << c.what;
    EXPECT_EQ(ShownAttr(54, 16), Attr(c.stop == 3 ? ui.yellow : ui.white, ui.green)) << c.what;
    EXPECT_EQ(ShownAttr(55, 18), Attr(c.stop == 4 ? ui.yellow : ui.white, ui.green)) << c.what;
    EXPECT_EQ(platform::Video().cur_shape, c.stop == 1 ? ui.HCURSOR : ui.OFF) << c.what;
  }
}

TEST_F(OpenTest, EveryWayOfClosingLeavesTheSetAndEndsInTheGrid) {
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Esc in the Name field", {key::Esc}},
      {"Esc in the list", {key::Tab, key::Esc}},
      {"Esc on OK", {key::Tab, key::Tab, key::Esc}},
      {"Esc on Cancel", {key::ShiftTab, key::Esc}},
      {"Enter on Cancel", {key::ShiftTab, key::Enter}},
  };
  for (const auto& c : cases) {
    SetUp();
    data.CurFName = "C:\\KEEP.RPD";
    // The flag starts at a value other than 1, so the check for 1 below shows that closing the
    // dialog sets it.
    data.JFlag = 2;
    data.InFlag = 3;
    data.JobX = 50;
    data.JobY = 8;
    const auto before = data.ChBuf;
    for (int k : c.keys) Keys({k});
    // Run also checks that the keys were just enough and that no window stays open.
    Run(LoadFile);
    EXPECT_EQ(data.CurFName, "C:\\KEEP.RPD") << c.what;
    EXPECT_EQ(data.ChBuf[0].RxFStr, before[0].RxFStr) << c.what;
    EXPECT_EQ(data.JFlag, 1u) << c.what;
    // The cursor goes back to the grid position held in JobX and JobY, and not to the grid's start
    // as after a load.
    EXPECT_EQ(platform::Video().cur_x, 50) << c.what;
    EXPECT_EQ(platform::Video().cur_y, 8) << c.what;
    EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR) << c.what;
    // Closing empties the list and its count, so nothing of it may be used after the command
    // returns.
    EXPECT_TRUE(filedlg.prbuf.empty()) << c.what;
    EXPECT_EQ(filedlg.COUNT, 0u) << c.what;
    EXPECT_EQ(test::ScreenText(14, 23, 25), "F7 Up Load") << c.what << ": the grid's status line";
  }
}

// Moves through lists shorter than, equal to and longer than the page of 20 places. The selected
// entry is always first + slot: 24 Downs in 25 entries give 5 + 19 = 24, the last one.
TEST_F(OpenTest, DownAndUpPageThroughTheList) {
  struct Case {
    const char* what;
    int entries;  // the drive C: and files
    std::vector<int> keys;
    int slot;   // selected place on the page
    int first;  // entry shown first
    int tones;
  };
  std::vector<int> down24(24, key::Down);
  // Takes the key list by value, so each case gets its own extended copy and down24 stays as it
  // is.
  auto with = [](std::vector<int> a, std::initializer_list<int> more) {
    a.insert(a.end(), more);
    return a;
  };
  std::vector<int> ups19(19, key::Up);
  auto up_after = with(down24, {});
  up_after.insert(up_after.end(), ups19.begin(), ups19.end());
  // Down on the last entry sounds only if the page is not full: with 7 entries, 9 Downs are 6
  // moves and 3 tones, while with 20 or 25 entries the extra Downs are silent. Up on the first
  // entry is silent as well.
  const Case cases[] = {
      {"25: Down 24 times", 25, down24, 19, 5, 0},
      {"25: one Down more does nothing, silently", 25, with(down24, {key::Down}), 19, 5, 0},
      {"25: Down 19 times reaches the page's end", 25, std::vector<int>(19, key::Down), 19, 0, 0},
      {"25: Down 20 times scrolls by one", 25, std::vector<int>(20, key::Down), 19, 1, 0},
      {"25: Up to the page's top", 25, up_after, 0, 5, 0},
      {"25: Up at the page's top scrolls by one", 25, with(up_after, {key::Up, key::Up}), 0, 3, 0},
      {"25: Up at the first entry", 25, {key::Up, key::Down, key::Up, key::Up}, 0, 0, 0},
      {"7: Down 6 times", 7, std::vector<int>(6, key::Down), 6, 0, 0},
      {"7: Down on the last sounds", 7, std::vector<int>(7, key::Down), 6, 0, 1},
      {"7: and again", 7, std::vector<int>(9, key::Down), 6, 0, 3},
      {"20: the last page from the start", 20, std::vector<int>(21, key::Down), 19, 0, 0},
      {"1: the drive alone", 1, {key::Down}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // Files of the case before would add to the count. SetUp then makes the directory again, and
    // with D: taken out the list holds C: and the files, exactly c.entries in all.
    fs::remove_all(tree / "c");
    SetUp();
    MapDrive('D', "");
    for (int i = 1; i < c.entries; ++i) tree.File("c/F" + std::to_string(100 + i) + ".RPD", "x");
    Keys({key::Tab});
    for (int k : c.keys) Keys({k});
    hl.speaker->tones.clear();
    Until(LoadFile);
    ASSERT_EQ(filedlg.COUNT, static_cast<unsigned>(c.entries)) << c.what;
    EXPECT_EQ(SlotIn(Attr(ui.yellow, ui.green)), c.slot) << c.what;
    // The files come in host order, so the expected name is looked up in the list at c.first and
    // not written into the table.
    std::string first = filedlg.prbuf[static_cast<std::size_t>(c.first)].buf;
    EXPECT_EQ(Slot(0), first == "C:\\" ? "<C:\\>" : first) << c.what;
    const std::vector<std::pair<int, int>> tones(static_cast<std::size_t>(c.tones), kWarning);
    EXPECT_EQ(Tones(), tones) << c.what;
    // A place is blank exactly when its index lies past the end: with 7 entries places 7 to 19 are
    // empty, with 25 entries and first 5 none is.
    for (int k = 0; k < 20; ++k)
      EXPECT_EQ(Slot(k).empty(), c.first + k >= c.entries) << c.what << " place " << k;
  }
}

// Types a text into the Name field and presses Enter. An accepted text changes drive, directory
// and pattern and moves the focus to the list; a refused one changes nothing, and only a drive
// that is not ready brings a message.
TEST_F(OpenTest, TheNameFieldSetsDriveDirectoryAndPattern) {
  for (const char* f : {"c/radio/old/b1.rpd", "c/radio/old/a1.rpd", "c/radio/old/B2.RPD", "c/radio/x.rpd",
                        "c/my sets/set one.rpd"})
    tree.File(f, "x");
  MapDrive('F', (tree / "gone").string());
  MapDrive('H', tree.Dir("h").string());
  struct Case {
    std::string typed;
    bool applied;       // the focus moves to the list
    const char* dir;    // current directory afterwards
    const char* files;  // the files listed, in host order sorted here for the check
    const char* message;
  };
  // A text without a drive letter is refused without a word, even if the directory exists. Surplus
  // ".." stops at the root, and a path ending in a backslash has an empty pattern and so lists no
  // files.
  const Case cases[] = {
      {"C:\\RADIO\\OLD\\B*.RPD", true, "C:\\radio\\old", "B2.RPD b1.rpd", nullptr},
      {"c:\\radio\\old\\b*.rpd", true, "C:\\radio\\old", "B2.RPD b1.rpd", nullptr},
      {"C:\\\\RADIO\\*.RPD", true, "C:\\radio", "x.rpd", nullptr},
      {"C:/radio/old/A*.*", true, "C:\\radio\\old", "a1.rpd", nullptr},
      {"C:\\RADIO\\", true, "C:\\radio", "", nullptr},
      {"C:\\RADIO\\OLD\\..\\*.RPD", true, "C:\\radio", "x.rpd", nullptr},
      {"C:\\..\\..\\*.RPD", true, "C:\\", "UNTITLED.RPD", nullptr},
      {"D:\\*.RPD", true, "D:\\", "", nullptr},
      {"C:\\MY SETS\\SET*.RPD", true, "C:\\my sets", "set one.rpd", nullptr},
      {"\\RADIO\\*.RPD", false, "C:\\", nullptr, nullptr},
      {"A1.RPD", false, "C:\\", nullptr, nullptr},
      {"", false, "C:\\", nullptr, nullptr},
      {"C:\\NONE\\*.RPD", false, "C:\\", nullptr, nullptr},
      {"C:\\RADIO\\X.RPD\\*.RPD", false, "C:\\", nullptr, nullptr},
      {"H:\\*.RPD", true, "H:\\", "H1.RPD", nullptr},
      {"h:\\SUB\\*.rpd", true, "H:\\sub", "", nullptr},
      {"Z:\\*.RPD", false, "C:\\", nullptr, " Please check drive..."},
      {"F:\\*.RPD", false, "C:\\", nullptr, " Please check drive..."},
      {"B:\\*.RPD", false, "C:\\", nullptr, " Please check drive..."},
  };
  for (const auto& c : cases) {
    // Sets up one complete session. Cases with a message run twice: first without the Space, to
    // see the box, then with it, to see what the dialog does afterwards.
    auto start = [&](bool acknowledge) {
      SetUp();
      tree.File("c/UNTITLED.RPD", "x");
      tree.File("h/H1.RPD", "x");
      tree.Dir("h/sub");
      MapDrive('F', (tree / "gone").string());
      MapDrive('H', tree.Dir("h").string());
      Keys({key::End});
      // The field opens with C:\*.RPD, 8 characters, so 20 Backspaces surely empty it. The surplus
      // ones must be silent, since no tones are allowed below.
      for (int i = 0; i < 20; ++i) Keys({key::Backspace});
      Type(c.typed);
      Keys({key::Enter});
      if (acknowledge) Keys({key::Space});
    };
    if (c.message) {
      start(false);
      Until(LoadFile);
      EXPECT_TRUE(MessageShown(c.message)) << c.typed;
    }
    start(c.message != nullptr);
    hl.speaker->tones.clear();
    Until(LoadFile);
    EXPECT_EQ(GetCurDirText(), c.dir) << c.typed;
    EXPECT_TRUE(hl.speaker->tones.empty()) << c.typed;
    if (c.applied) {
      EXPECT_EQ(filedlg.menu_index, 2) << c.typed;
      EXPECT_EQ(SlotIn(Attr(ui.yellow, ui.green)), 0) << c.typed << ": the first entry, with the focus";
      EXPECT_EQ(Field(), DosUpper(c.typed)) << c.typed;
      std::vector<std::string> files;
      for (const auto& e : filedlg.prbuf)
        if (e.attrib != kAttrDrive && e.attrib != kAttrDirectory) files.push_back(e.buf);
      // Sorted by byte value, which puts capitals first: B2.RPD comes before b1.rpd.
      std::sort(files.begin(), files.end());
      std::string joined;
      for (const auto& f : files) joined += (joined.empty() ? "" : " ") + f;
      EXPECT_EQ(joined, c.files) << c.typed;
    } else {
      EXPECT_EQ(filedlg.menu_index, 1) << c.typed;
      // A refused text is dropped, and both the screen and fname go back to what they were when
      // editing began.
      EXPECT_EQ(Field(), "C:\\*.RPD") << c.typed << ": the text from before comes back";
      EXPECT_EQ(filedlg.fname, "C:\\*.RPD") << c.typed;
      EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR) << c.typed;
    }
  }
}

// A drive letter with a colon alone keeps that drive's current directory and leaves the pattern
// empty. Shift+Tab returns to the field, which now holds the directory's path in place of the
// typed text.
TEST_F(OpenTest, ABareDriveListsNoFilesAndTheFieldThenHoldsItsDirectory) {
  tree.File("c/radio/A1.RPD", "x");
  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  Keys({key::End});
  for (int i = 0; i < 20; ++i) Keys({key::Backspace});
  Type("C:");
  Keys({key::Enter, key::ShiftTab});
  Until(LoadFile);
  EXPECT_EQ(GetCurDirText(), "C:\\radio");
  EXPECT_EQ(filedlg.findname, "");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"C:\\", "D:\\", ".."}));
  EXPECT_EQ(filedlg.menu_index, 1);
  EXPECT_EQ(Trim(ShownText(18, 8, 42)), "C:\\RADIO");  // the text the field is edited with now
}

TEST_F(OpenTest, UpAndDownInTheNameFieldSoundAndKeepTheEditedText) {
  Keys({key::End});
  Type("XY");
  // Up and Down give one tone each and do not leave the field. The Z typed after them lands behind
  // XY, so the edit was still under way.
  Keys({key::Up, key::Down, key::End});
  Type("Z");
  hl.speaker->tones.clear();
  Until(LoadFile);
  EXPECT_EQ(Field(), "C:\\*.RPDXYZ");
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{kWarning, kWarning}));

  // Tab and Shift+Tab put the text from before back.
  for (int leave : {key::Tab, key::ShiftTab}) {
    SetUp();
    Keys({key::End});
    Type("XY");
    // Only Enter applies the text; leaving by Tab or Shift+Tab throws the edit away.
    Keys({leave});
    Until(LoadFile);
    EXPECT_EQ(Field(), "C:\\*.RPD");
    EXPECT_EQ(filedlg.fname, "C:\\*.RPD");
  }
}

// Walks up and down the directories by the list alone. A place in the list depends on host order,
// so each step runs twice: once to look up the entry's index, once to go there and press Enter.
TEST_F(OpenTest, EnteringDirectoriesAndGoingUpNeverAboveTheDrive) {
  tree.File("c/radio/old/B1.RPD", "x");
  tree.File("c/radio/A1.RPD", "x");
  fs::create_directory_symlink("old", tree / "c/radio/link");
  // An entry that is missing counts as a failure but gives 0, so the walk goes on with the first
  // entry.
  auto index_of = [](const std::string& name) {
    for (std::size_t i = 0; i < filedlg.prbuf.size(); ++i)
      if (filedlg.prbuf[i].buf == name) return static_cast<int>(i);
    ADD_FAILURE() << name << " not listed";
    return 0;
  };
  struct Step {
    const char* enter;
    const char* field;
    const char* dir;
  };
  // From C:\RADIO\OLD with the pattern B*.RPD typed: up to the root, then
  // down through a link.
  const Step steps[] = {
      {"..", "C:\\RADIO\\", "C:\\radio"},
      {"..", "C:\\", "C:\\"},
      {"radio", "C:\\RADIO\\", "C:\\radio"},
      {"link", "C:\\RADIO\\LINK\\", "C:\\radio\\link"},
      {"..", "C:\\RADIO\\", "C:\\radio"},
      {"old", "C:\\RADIO\\OLD\\", "C:\\radio\\old"},
  };
  std::vector<int> keys{key::End};
  for (int i = 0; i < 20; ++i) keys.push_back(key::Backspace);
  for (char ch : std::string("C:\\RADIO\\OLD\\B*.RPD")) keys.push_back(platform::CharKey(static_cast<unsigned char>(ch)));
  keys.push_back(key::Enter);
  for (const auto& s : steps) {
    // Each step plays the whole walk again from a fresh SetUp, so the keys of the steps before
    // must all be in the list.
    SetUp();
    // Work out the keys to the entry from the lists as they will be built.
    for (int k : keys) Keys({k});
    Until(LoadFile);
    int at = index_of(s.enter);
    SetUp();
    for (int k : keys) Keys({k});
    Downs(at);
    Keys({key::Enter});
    Until(LoadFile);
    EXPECT_EQ(Field(), s.field) << s.enter;
    EXPECT_EQ(GetCurDirText(), s.dir) << s.enter;
    // Entering a directory puts *.RPD back in place of the typed B*.RPD, though the field shows
    // the directory without a pattern.
    EXPECT_EQ(filedlg.findname, "*.RPD") << s.enter;
    EXPECT_EQ(filedlg.menu_index, 2) << s.enter;
    EXPECT_EQ(SlotIn(Attr(ui.yellow, ui.green)), 0) << s.enter;
    // Adds this step's keys to the walk for the next one. Counting Downs from the top works
    // because every entered directory starts with its first entry selected.
    keys.insert(keys.end(), static_cast<std::size_t>(at), key::Down);
    keys.push_back(key::Enter);
  }
  // At the root there is no "..": nothing leads above the drive's directory.
  ASSERT_EQ(DosChDir("C:\\"), 0);
  FindFile();
  for (const auto& name : Listed()) EXPECT_NE(name, "..");
}

TEST_F(OpenTest, EnterOnOkOpensTheSelectedEntryAndKeepsTheFocus) {
  tree.Dir("c/work");
  MapDrive('D', "");
  // C:\ lists <C:\> and <work>: Down, Tab to OK, Enter.
  Keys({key::Tab, key::Down, key::Tab, key::Enter});
  // Enter on OK acts on the entry chosen in the list before, here a directory, so the dialog stays
  // open with the focus still on OK and not moved to the list.
  Until(LoadFile);
  EXPECT_EQ(GetCurDirText(), "C:\\work");
  EXPECT_EQ(Field(), "C:\\WORK\\");
  EXPECT_EQ(filedlg.menu_index, 3);
  EXPECT_EQ(ShownAttr(54, 16), Attr(ui.yellow, ui.green));
}

// Removes a directory after it was listed and before Enter is pressed on it. The dialog must stay
// where it was, sound once and build the list anew, without the lost name.
TEST_F(OpenTest, ADirectoryThatVanishedIsNotEnteredAndTheListShowsWhatIsThere) {
  tree.Dir("c/gone");
  tree.File("c/A1.RPD", "x");
  MapDrive('D', "");
  FindFile();
  int at = 0;
  for (std::size_t i = 0; i < filedlg.prbuf.size(); ++i)
    if (filedlg.prbuf[i].buf == "gone") at = static_cast<int>(i);
  // Index 0 is the drive C:, so 0 means the name was not found.
  ASSERT_GT(at, 0);
  auto* console = Hook();
  Keys({key::Tab});
  Downs(at);
  Keys({key::Enter});
  // One key left means that Enter is the next to be read, with the Downs already done.
  console->hook_at = 1;
  console->hook = [&] { fs::remove(tree / "c/gone"); };
  hl.speaker->tones.clear();
  Until(LoadFile);
  EXPECT_EQ(GetCurDirText(), "C:\\");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"C:\\", "A1.RPD"}));
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{kWarning}));
}

TEST_F(OpenTest, DriveEntries) {
  tree.File("d/D1.RPD", "x");
  tree.Dir("c/radio");
  MapDrive('F', (tree / "gone").string());
  MapDrive('H', tree.Dir("h").string());
  // C:\RADIO lists <C:\> <D:\> <F:\> <H:\> <..>.
  struct Case {
    const char* what;
    int down;
    std::function<void()> arrange;
    const char* message;
    int drive;
    const char* dir;
    const char* field;
  };
  // A drive entry leads to that drive's root, even for C: while in C:\RADIO. Drive numbers count
  // from A: as 0, so D: is 3 and H: is 7. F: is in the list although its directory does not exist,
  // and fails only when chosen.
  const Case cases[] = {
      {"D:", 1, [] {}, nullptr, 3, "D:\\", "D:\\"},
      {"C: goes to its root", 0, [] {}, nullptr, 2, "C:\\", "C:\\"},
      {"F: not ready", 2, [] {}, " Please check drive...", 2, "C:\\radio", "C:\\RADIO\\*.RPD"},
      {"H:, past G:", 3, [] {}, nullptr, 7, "H:\\", "H:\\"},
      {"D: whose directory vanished", 1, [&] { fs::remove_all(tree / "d"); }, " Please check drive...", 2,
       "C:\\radio", "C:\\RADIO\\*.RPD"},
  };
  for (const auto& c : cases) {
    // The first pass stops with the message on the screen, the second answers it with Space and
    // checks the dialog behind it. Cases without a message need the second pass only.
    for (bool look_at_message : {true, false}) {
      if (!c.message && look_at_message) continue;
      SetUp();
      // The last case deletes the directory of D:, so it and its file are made anew for each pass.
      tree.File("d/D1.RPD", "x");
      MapDrive('F', (tree / "gone").string());
      MapDrive('H', tree.Dir("h").string());
      ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
      // Runs after the drives are mapped but before the dialog builds its list, so D: is still
      // listed when its directory has gone.
      c.arrange();
      Keys({key::Tab});
      Downs(c.down);
      Keys({key::Enter});
      if (c.message && !look_at_message) Keys({key::Space});
      Until(LoadFile);
      if (look_at_message) {
        EXPECT_TRUE(MessageShown(c.message)) << c.what;
        continue;
      }
      EXPECT_EQ(GetDrive(), c.drive) << c.what;
      EXPECT_EQ(GetCurDirText(), c.dir) << c.what;
      EXPECT_EQ(Field(), c.field) << c.what;
      EXPECT_EQ(filedlg.menu_index, 2) << c.what;
      if (c.drive == 3) {
        // D1.RPD in the list shows that the pattern *.RPD still works although the field reads
        // just D:\.
        EXPECT_EQ(Listed().back(), "D1.RPD") << c.what;
      }
      if (c.drive == 2 && std::string(c.dir) == "C:\\radio") {
        EXPECT_EQ(SlotIn(Attr(ui.yellow, ui.green)), c.down) << c.what << ": the list stays as it was";
      }
    }
  }
}

TEST_F(OpenTest, CancelAfterBrowsingLeavesTheDriveAndDirectoryReached) {
  tree.Dir("d/work");
  // <C:\> <D:\>, Enter on D:, then <D:\>... <work>.
  Keys({key::Tab, key::Down, key::Enter});
  // The root of D: lists C:, D: and work, so two Downs from the top reach work.
  Downs(2);
  // From the list, Shift+Tab goes to the Name field and a second one to Cancel.
  Keys({key::Enter, key::ShiftTab, key::ShiftTab, key::Enter});
  Run(LoadFile);
  EXPECT_EQ(GetDrive(), 3);
  EXPECT_EQ(GetCurDirText(), "D:\\work");
  // Each drive keeps its own directory: browsing D: leaves C: at its root.
  EXPECT_EQ(GetDriveDirText(2), "C:\\");
  EXPECT_EQ(data.CurFName, "C:\\UNTITLED.RPD");

  // The next Open starts there.
  Until(LoadFile);
  EXPECT_EQ(Field(), "D:\\WORK\\*.RPD");
}

TEST_F(OpenTest, OpeningAFileReadsItAndSavingWritesBackToItsHostName) {
  tree.File("c/radio/a1.rpd", file);
  // The set in memory is spoiled first, so the old values can only come back from the file.
  data.ChBuf[0].RxFStr = "___.____";
  data.SerNo = "000000";
  ASSERT_EQ(DosChDir("C:\\RADIO"), 0);
  // <C:\> <D:\> <..> a1.rpd
  Keys({key::Tab, key::Down, key::Down, key::Down, key::Enter});
  Run(LoadFile);
  EXPECT_EQ(data.SerNo, "123456");
  EXPECT_EQ(data.ChBuf[0].RxFStr, "148.0125");
  // The set remembers the name in host spelling, which lets the later save find the same file on a
  // host that tells a1.rpd from A1.RPD.
  EXPECT_EQ(data.CurFName, "C:\\radio\\a1.rpd");
  EXPECT_EQ(Title(), "C:\\radio\\a1.rpd");
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
  // After a load the cursor is at the start of the grid, unlike after a cancel, which keeps the
  // old place.
  EXPECT_EQ(platform::Video().cur_x, 20);
  EXPECT_EQ(platform::Video().cur_y, 6);

  data.ChBuf[1].RxFStr = "151.0000";
  RunCommand(SaveFile);
  // Looks at every name in the directory, so a second file in capitals or a leftover of the save
  // would show.
  EXPECT_EQ(HostOrder(tree / "c/radio", [](const fs::directory_entry&) { return true; }),
            std::vector<std::string>{"a1.rpd"});
  std::string again = TempTree::Read(tree / "c/radio/a1.rpd");
  EXPECT_NE(again, file);
  // Together with the changed contents this shows that the file was written anew and whole.
  EXPECT_EQ(again.size(), 2557u);
}

// Opens a file that is no programming file, one that has vanished and one replaced by a directory
// of the same name. Each gives the message, closes the dialog and leaves the set and its file name
// as they were.
TEST_F(OpenTest, AFileThatIsNotAProgrammingFileChangesNothing) {
  tree.File("c/junk.rpd", "not a programming file");
  tree.File("c/gone.rpd", file);
  struct Case {
    const char* name;
    std::function<void()> meanwhile;  // between the listing and the Enter
  };
  const Case cases[] = {
      {"junk.rpd", [] {}},
      {"gone.rpd", [&] { fs::remove(tree / "c/gone.rpd"); }},
      {"gone.rpd", [&] {
         fs::remove(tree / "c/gone.rpd");
         fs::create_directory(tree / "c/gone.rpd");
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    // The case before may have left the file missing or a directory in its place, which would keep
    // the file from being written.
    fs::remove_all(tree / "c/gone.rpd");
    tree.File("c/gone.rpd", file);
    MapDrive('D', "");
    data.CurFName = "C:\\KEEP.RPD";
    data.SerNo = "654321";
    FindFile();
    int at = 0;
    for (std::size_t i = 0; i < filedlg.prbuf.size(); ++i)
      if (filedlg.prbuf[i].buf == c.name) at = static_cast<int>(i);
    ASSERT_GT(at, 0) << c.name;
    auto* console = Hook();
    Keys({key::Tab});
    Downs(at);
    Keys({key::Enter, key::Space});
    // Two keys left are Enter and the Space that answers the message, so the hook runs just before
    // Enter.
    console->hook_at = 2;
    console->hook = c.meanwhile;
    Run(LoadFile);
    // The command has already returned, but the message is still in the last picture the console
    // was given.
    EXPECT_TRUE(MessageShown("  Invalid File !")) << c.name;
    EXPECT_EQ(data.CurFName, "C:\\KEEP.RPD") << c.name;
    EXPECT_EQ(data.SerNo, "654321") << c.name;
    EXPECT_EQ(data.JFlag, 1u) << c.name;
  }
}

// Host names are UTF-8 while the field and the screen use code page 437, so each name has two
// spellings here: é is C3 A9 on the host and 82h on the screen. Case folding must cover these
// letters too.
TEST_F(OpenTest, UpperCaseTextsFindHostNamesOfAnyCaseInTheCodePagesLetters) {
  tree.File("c/\xC3\xA9t\xC3\xA9.rpd", file);          // été.rpd
  // The literal is split because a hex escape takes in every hex digit after it, and the c of
  // "cole" would become part of the number.
  tree.File("c/\xC3\x89" "cole/ni\xC3\xB1o.rpd", "x");  // École/niño.rpd
  MapDrive('D', "");
  // ÉTÉ.RPD typed (code page 437: É is 90h).
  Keys({key::End});
  for (int i = 0; i < 20; ++i) Keys({key::Backspace});
  Type("C:\\\x90T\x90.RPD");
  Keys({key::Enter});
  Until(LoadFile);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"C:\\", "\xC3\x89" "cole", "\xC3\xA9t\xC3\xA9.rpd"}));
  EXPECT_EQ(Slot(1), "<\x90" "cole>");  // in the screen's characters
  EXPECT_EQ(Slot(2), "\x82t\x82.rpd");
  EXPECT_EQ(Field(), "C:\\\x90T\x90.RPD");

  SetUp();
  MapDrive('D', "");
  Keys({key::End});
  for (int i = 0; i < 20; ++i) Keys({key::Backspace});
  // Here the typed first letter is the small é, yet the directory starts with the capital. The
  // field afterwards shows 90h and A5h, the capitals of 82h and A4h.
  Type("C:\\\x82" "COLE\\NI\xA4O.RPD");  // small letters typed find capitals too
  Keys({key::Enter});
  Until(LoadFile);
  EXPECT_EQ(GetCurDirText(), "C:\\\xC3\x89" "cole");
  EXPECT_EQ(Field(), "C:\\\x90" "COLE\\NI\xA5O.RPD");
  EXPECT_EQ(Listed().back(), "ni\xC3\xB1o.rpd");

  SetUp();
  MapDrive('D', "");
  Keys({key::End});
  for (int i = 0; i < 20; ++i) Keys({key::Backspace});
  Type("C:\\\x90T\x90.RPD");
  // Enter moves the focus to the first entry, and two Downs pass C: and the directory to reach the
  // file.
  Keys({key::Enter, key::Down, key::Down, key::Enter});
  Run(LoadFile);
  EXPECT_EQ(data.SerNo, "123456");
  EXPECT_EQ(data.CurFName, "C:\\\xC3\xA9t\xC3\xA9.rpd");
  EXPECT_EQ(Title(), "C:\\\x82t\x82.rpd");
}

// The page shortens names for display only; what is opened and remembered is the real host name.
TEST_F(OpenTest, LongNamesAndNamesTheScreenCannotShowAreShortenedButOpenTheRealFile) {
  const std::string long_name = "a_very_long_programming_name.rpd";
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC.rpd";  // 日本.rpd
  tree.File("c/" + long_name, file);
  tree.File("c/" + cjk, file);
  tree.Dir("c/a_directory_with_a_long_name");
  MapDrive('D', "");
  FindFile();
  std::vector<std::string> names = Listed();
  // The list has four entries and fits on one page, so an index in it is also the place on the
  // screen.
  auto place = [&](const std::string& n) {
    return static_cast<int>(std::find(names.begin(), names.end(), n) - names.begin());
  };
  Until(LoadFile);
  // Fourteen characters with the extension kept: 9 of the name, the tilde and 4 for ".rpd". For a
  // directory the brackets count too: 1 + 11 + 1 + 1 = 14.
  EXPECT_EQ(Slot(place(long_name)), "a_very_lo~.rpd");
  EXPECT_EQ(Slot(place(cjk)), "\xFE\xFE.rpd");
  EXPECT_EQ(Slot(place("a_directory_with_a_long_name")), "<a_directory~>");
  for (int k = 0; k < 20; ++k) EXPECT_LE(Slot(k).size(), 14u) << k;

  for (const std::string& name : {long_name, cjk}) {
    SetUp();
    MapDrive('D', "");
    data.SerNo = "000000";
    Keys({key::Tab});
    Downs(place(name));
    Keys({key::Enter});
    Run(LoadFile);
    EXPECT_EQ(data.SerNo, "123456") << name;
    EXPECT_EQ(data.CurFName, "C:\\" + name);
  }
  EXPECT_EQ(Title(), "C:\\\xFE\xFE.rpd");

  // The stand-ins typed back find the name they stand for.
  SetUp();
  MapDrive('D', "");
  Keys({key::End});
  for (int i = 0; i < 20; ++i) Keys({key::Backspace});
  Type("C:\\\xFE\xFE.RPD");
  Keys({key::Enter});
  Until(LoadFile);
  // The pattern picks files only, so the long directory is listed beside the one file found.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"C:\\", "a_directory_with_a_long_name", cjk}));
}

TEST_F(OpenTest, ADeepDirectoryIsShortenedInTheFieldAndStillUsed) {
  const std::string deep = "c/aaaaaaaaaa/bbbbbbbbbb/cccccccccc/dddddddddd";
  tree.File(deep + "/B1.RPD", "x");
  tree.File(deep + "/A1.RPD", "x");
  MapDrive('D', "");
  ASSERT_EQ(DosChDir("C:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD"), 0);
  Keys({key::Enter});
  Until(LoadFile);
  std::string shown = Field();
  EXPECT_LE(shown.size(), 40u);
  EXPECT_TRUE(shown.starts_with("C:\\...\\")) << shown;
  EXPECT_TRUE(shown.ends_with("\\DDDDDDDDDD\\*.RPD")) << shown;
  EXPECT_EQ(filedlg.menu_index, 2);
  EXPECT_EQ(filedlg.fname, "C:\\aaaaaaaaaa\\bbbbbbbbbb\\cccccccccc\\dddddddddd\\*.RPD");
  EXPECT_EQ(Listed().size(), 4u);  // <C:\> <..> and both files

  // A new pattern after the shortened directory.
  SetUp();
  MapDrive('D', "");
  ASSERT_EQ(DosChDir("C:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD"), 0);
  // Five Backspaces take away *.RPD and leave the shortened directory, which must still stand for
  // the full one when a new pattern follows.
  Keys({key::End, key::Backspace, key::Backspace, key::Backspace, key::Backspace, key::Backspace});
  Type("b*.rpd");
  Keys({key::Enter});
  Until(LoadFile);
  EXPECT_EQ(GetCurDirText(), "C:\\aaaaaaaaaa\\bbbbbbbbbb\\cccccccccc\\dddddddddd");
  EXPECT_EQ(Listed().back(), "B1.RPD");
  EXPECT_EQ(Listed().size(), 3u);
}

// Calls ChangeDir without the dialog; 0 means success. A failure leaves drive and directory alone,
// and a message comes only for a drive letter that is not ready, not for a malformed path or a
// missing directory.
TEST_F(OpenTest, ChangeDirCases) {
  tree.File("c/radio/A1.RPD", "x");
  tree.Dir("d/work");
  MapDrive('F', (tree / "gone").string());
  MapDrive('H', tree.Dir("h").string());
  struct Case {
    const char* path;
    bool ok;
    const char* dir;  // the current drive's directory afterwards
    bool message;
  };
  const Case cases[] = {
      {"C:\\RADIO", true, "C:\\radio", false},
      {"c:\\radio", true, "C:\\radio", false},
      {"C:/radio/", true, "C:\\radio", false},
      {"C:\\", true, "C:\\", false},
      {"C:", true, "C:\\", false},
      {"D:\\WORK", true, "D:\\work", false},
      {"C:\\..\\..\\..", true, "C:\\", false},
      {"RADIO", false, "C:\\", false},
      {"\\RADIO", false, "C:\\", false},
      {"", false, "C:\\", false},
      {"C", false, "C:\\", false},
      {"C:\\NONE", false, "C:\\", false},
      {"C:\\RADIO\\A1.RPD", false, "C:\\", false},
      {"H:\\", true, "H:\\", false},
      {"h:", true, "H:\\", false},
      {"Z:\\", false, "C:\\", true},
      {"1:\\", false, "C:\\", false},
      {"F:\\", false, "C:\\", true},
      {"B:\\", false, "C:\\", true},
  };
  for (const auto& c : cases) {
    SetUp();
    MapDrive('F', (tree / "gone").string());
    MapDrive('H', tree.Dir("h").string());
    filedlg.fname = "before";
    Keys({key::Space});
    EXPECT_EQ(ChangeDir(c.path) == 0, c.ok) << c.path;
    EXPECT_EQ(GetCurDirText(), c.dir) << c.path;
    // The one Space queued is used up only if a message waited for a key, so an empty queue stands
    // for the message having been shown.
    EXPECT_EQ(hl.console->keys.empty(), c.message) << c.path << ": the message and its key";
    const std::string path = c.path;
    const bool bare_drive = path.size() == 2 && path[1] == ':';
    // Only a bare drive such as "C:" writes the field's text; with other paths, good or bad, fname
    // keeps what it held.
    EXPECT_EQ(filedlg.fname, bare_drive ? GetCurDirText() : "before") << c.path;
    EXPECT_EQ(windows.WCnT, 0) << c.path;
  }
  // A bare drive gives the field that drive's own current directory.
  SetUp();
  ASSERT_EQ(DosChDir("D:\\WORK"), 0);
  EXPECT_EQ(ChangeDir("d:"), 0);
  EXPECT_EQ(GetDrive(), 3);
  EXPECT_EQ(filedlg.fname, "D:\\work");
}

// Takes away the right to list a directory while leaving the right to pass through it. Root is not
// bound by such rights, so the check needs a process without root's powers.
TEST_F(OpenTest, ADirectoryOrDriveThatCannotBeListedIsNotFound) {
  tree.Dir("c/locked");
  MapDrive('G', tree.Dir("locked_drive").string());
  fs::permissions(tree / "locked_drive", fs::perms::owner_all | fs::perms::others_exec);
  // The other user must be able to reach and read the tree down to C:, or the check would fail for
  // the wrong reason.
  fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree / "c", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree / "c/locked", fs::perms::owner_all | fs::perms::others_exec);
  // Root lists every directory: the check runs as another user.
  auto check = [&] {
    EXPECT_NE(ChangeDir("C:\\LOCKED"), 0);
    EXPECT_EQ(GetCurDirText(), "C:\\");
    EXPECT_NE(DosChDir("C:\\locked"), 0);
    // A drive whose directory cannot be listed is not ready.
    Keys({key::Space});
    EXPECT_NE(ChangeDir("G:\\"), 0);
    EXPECT_TRUE(hl.console->keys.empty()) << "the message and its key";
    EXPECT_EQ(GetDrive(), 2);
  };
  // An ordinary user owns the tree, so here the owner's own rights are cut. They are given back
  // afterwards, so that the directories can be listed and removed again.
  if (geteuid() != 0) {
    fs::permissions(tree / "c/locked", fs::perms::owner_exec);
    fs::permissions(tree / "locked_drive", fs::perms::owner_exec);
    check();
    fs::permissions(tree / "c/locked", fs::perms::owner_all);
    fs::permissions(tree / "locked_drive", fs::perms::owner_all);
    return;
  }
  // Giving up root cannot be undone, so it happens in a child and the test process keeps its
  // rights.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The order matters: setuid comes last, because after it the process may no longer change its
    // groups. Exit code 2 tells a failed change of user from a failed check.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    check();
    // The parent does not see the child's failures, so they travel in the exit status. _exit also
    // skips destructors and exit handlers, so the child does not clean up what the parent still
    // uses.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Covers a directory that contains itself, a link to itself and two links that point at each
// other. The last two lead nowhere, so a.rpd must be listed but never resolved without end.
TEST_F(OpenTest, ALoopOfLinksNeverHangsTheList) {
  fs::create_directory_symlink(".", tree / "c/cycle");
  fs::create_symlink("self", tree / "c/self");
  fs::create_symlink("b", tree / "c/a.rpd");
  fs::create_symlink("a.rpd", tree / "c/b");
  FindFile();
  auto names = Listed();
  EXPECT_NE(std::find(names.begin(), names.end(), "cycle"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "a.rpd"), names.end());
  // Round the loop until the system refuses a path that deep.
  int depth = 0;
  // Each round adds one more link to the path. The bound of 1000 makes a missing refusal fail the
  // test instead of running for ever, and a depth above 0 shows that the first step did work.
  while (depth < 1000 && DosChDir(".\\cycle") == 0) {
    ++depth;
    FindFile();
  }
  EXPECT_LT(depth, 1000);
  EXPECT_GT(depth, 0);
}

// Feeds 300 runs of random keys to the dialog. There is no SetUp between runs, so each starts on
// the drive and in the directory the one before reached.
TEST_F(OpenTest, AnyTextOrControlKeyInTheFieldsEndsCleanlyAndWritesNothing) {
  tree.File("c/radio/A1.RPD", file);
  MapDrive('F', (tree / "gone").string());
  // A fixed seed, so a failing run number can be repeated.
  std::mt19937 rng(11);
  // Counts directories as well as files, so anything newly made in the tree changes the result.
  auto count_files = [&] {
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(tree.root()); it != fs::recursive_directory_iterator(); ++it)
      ++n;
    return n;
  };
  const std::size_t files_before = count_files();
  for (int run = 0; run < 300; ++run) {
    hl.console->keys.clear();
    // Every third run first goes once round the four stops, so that the keys also meet a field
    // that was left and entered again.
    if (run % 3 == 0) Keys({key::Tab, key::Tab, key::Tab, key::Tab});
    Keys({key::Home});
    for (int i = 0; i < 40; ++i) {
      int kind = static_cast<int>(rng() % 10);
      if (kind == 0) {
        // Ctrl with a letter (Tab, Enter and Esc among them).
        int letter = static_cast<int>(rng() % 26);
        // The high byte is the letter's scan code and the low byte its place in the alphabet: i
        // gives 9 and m gives 13.
        Keys({(platform::ScanCodeOf(static_cast<unsigned char>('a' + letter)) << 8) | (letter + 1)});
      } else {
        // The remainder is at most DEh, so characters run from 20h to FEh. Those from 80h up are
        // sent as the bare code, without going through CharKey.
        auto ch = static_cast<unsigned char>(0x20 + rng() % (0xFF - 0x20));
        Keys({ch < 0x80 ? platform::CharKey(ch) : ch});
      }
    }
    // Wherever the random keys ended, these answer a message and close the dialog. If they did
    // not, the next key wait would throw and fail the test.
    Keys({key::Enter, key::Esc, key::Space, key::Esc, key::Esc, key::Esc});
    // Run would not do here: the dialog may close early and leave keys in the queue, which the
    // next run clears.
    RunCommand(LoadFile);
    EXPECT_EQ(windows.WCnT, 0) << run;
    EXPECT_EQ(data.JFlag, 1u) << run;
  }
  EXPECT_EQ(count_files(), files_before);
}

}  // namespace
}  // namespace kb
