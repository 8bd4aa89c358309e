// The simulated radio behind a port named sim or sim:FILE.
#include "sim/sim_line.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <string>

#include "link/blocks.h"
#include "link/port.h"
#include "platform/options.h"
#include "sim/memory_file.h"
#include "support/drive_tree.h"
#include "support/fixture.h"
#include "support/write_faults.h"

namespace kb::sim {
namespace {

// Runs the program's own port calls against a line that can be the simulator. The settings are
// global, so they are saved after the base set-up and put back after each test; memory files live
// in a temporary tree of the test's own.
class SimLineTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    saved_ = platform::Settings();
    // No such directory exists, so the ports of the machine running the test can't show up in the
    // messages; OtherNamesAreDevices counts on finding none.
    platform::Settings().ports_root = "/nonexistent/kb300-ports";
    platform::InstallSerial(MakeLineWithSimulator(*hl.clock));
  }
  void TearDown() override { platform::Settings() = saved_; }
  // Opens the device as the first port, the way the program does. On failure it returns false and
  // modem.open_line holds the device name and the reason. A test that opens again closes the first
  // port with Close_modem before it.
  bool Open(const std::string& device) {
    platform::Settings().com1 = device;
    Port_init(1, 9600, 0, 0, 3);
    return Init_modem();
  }
  std::string Memory(const std::string& name) const { return (tree / name).string(); }

  test::TempTree tree;
  platform::HostSettings saved_;
};

TEST_F(SimLineTest, OnlySimAndSimWithAFileNameTheSimulator) {
  // Only the form is judged here: neither file has to exist.
  for (const char* name : {"sim", "sim:radio.mem", "sim:/tmp/x"}) EXPECT_TRUE(IsSimulatorName(name)) << name;
  for (const char* name : {"sim:", "simulator", "/dev/sim", "Sim", ""}) EXPECT_FALSE(IsSimulatorName(name)) << name;
}

TEST_F(SimLineTest, OptionsAfterTheLastQuestionMarkNeverTakeAPartOfAFileName) {
  struct Case {
    const char* device;
    std::string file;
    double flip, drop;
    int bounce_ms, bounce_every_ms;
    std::uint32_t seed;
  };
  // Everything after the last question mark is options, so a name with a question mark of its own
  // needs one more at its end: sim:a?b.mem? names the file a?b.mem with no options. Anything not
  // given keeps its default: no noise, and seed 1.
  for (const Case& c : std::vector<Case>{
           {"sim", "", 0, 0, 0, 0, 1},
           {"sim?", "", 0, 0, 0, 0, 1},
           {"sim?drop=0.001", "", 0, 0.001, 0, 0, 1},
           {"sim:r.mem?flip=0.001&seed=3", "r.mem", 0.001, 0, 0, 0, 3},
           {"sim:r.mem?bounce=300:4000&drop=0&flip=1", "r.mem", 1, 0, 300, 4000, 1},
           {"sim:/tmp/a:b.mem", "/tmp/a:b.mem", 0, 0, 0, 0, 1},
           {"sim:a?b.mem?", "a?b.mem", 0, 0, 0, 0, 1},
           {"sim:a?b.mem?seed=9", "a?b.mem", 0, 0, 0, 0, 9},
       }) {
    SCOPED_TRACE(c.device);
    EXPECT_TRUE(IsSimulatorName(c.device));
    EXPECT_EQ(MemoryFileOf(c.device), c.file);
    SimulatorName name;
    // An empty string means the name was understood; otherwise it is the reason to show.
    ASSERT_EQ(ParseSimulatorName(c.device, name), "");
    EXPECT_EQ(name.file, c.file);
    EXPECT_EQ(name.noise.flip, c.flip);
    EXPECT_EQ(name.noise.drop, c.drop);
    EXPECT_EQ(name.noise.bounce_ms, c.bounce_ms);
    EXPECT_EQ(name.noise.bounce_every_ms, c.bounce_every_ms);
    EXPECT_EQ(name.seed, c.seed);
  }
  // Without the closing question mark, b.mem is read as an option and refused, so a file called a
  // is never opened by mistake. An empty option between two ampersands is refused as well.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"sim:a?b.mem", "unknown option 'b.mem' (flip, drop, bounce or seed; a file name with '?' in it ends in '?')"},
      {"sim?flop=0.1", "unknown option 'flop=0.1' (flip, drop, bounce or seed; a file name with '?' in it ends in '?')"},
      {"sim?flip=2", "flip=2: a chance from 0 to 1 (0.001 is one byte in 1000)"},
      {"sim?drop=", "drop=: a chance from 0 to 1 (0.001 is one byte in 1000)"},
      {"sim?flip=0.1&&seed=1", "unknown option '' (flip, drop, bounce or seed; a file name with '?' in it ends in '?')"},
      {"sim?bounce=300", "bounce=300: MS:EVERY, the dead spell shorter than its period"},
      {"sim?seed=-1", "seed=-1: a whole number from 0 to 4294967295"},
  };
  for (const auto& [device, why] : refused) {
    SimulatorName name;
    EXPECT_EQ(ParseSimulatorName(device, name), why) << device;
    // The same reason must reach the user through the port: the open fails and its line is the
    // whole device name, a colon and the reason.
    EXPECT_FALSE(Open(device)) << device;
    EXPECT_EQ(modem.open_line, std::string(device) + ": " + why) << device;
  }
  // A file name left empty before the options doesn't name the simulator, and options don't turn
  // another device into one.
  for (const char* other : {"sim:?flip=1", "/dev/ttyS0?flip=1", "simx?flip=1"}) EXPECT_FALSE(IsSimulatorName(other)) << other;
}

TEST_F(SimLineTest, ThePortsOptionsPutTheNoiseOnTheLine) {
  // Every byte to the program lost: not even the link check's echo comes.
  ASSERT_TRUE(Open("sim?drop=1"));
  // Only the way the transfer ends matters here; what the reads put in this memory is not looked
  // at.
  RadioMemory memory{};
  EXPECT_EQ(ReadBlocks(memory, {}).end, TransferEnd::NoAnswer);
  Close_modem();
  // Every byte's bit flipped: the echo differs, 11h never comes.
  ASSERT_TRUE(Open("sim?flip=1"));
  EXPECT_EQ(ReadBlocks(memory, {}).end, TransferEnd::NoAnswer);
  Close_modem();
  // The options are the port's alone: the same radio without them is clean.
  ASSERT_TRUE(Open("sim"));
  EXPECT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  Close_modem();
}

TEST_F(SimLineTest, TheMemoryFileIsReadAtOpenAndWrittenAtClose) {
  std::string held(1024, '\0');
  // Two marks at different addresses, so that a memory loaded at the wrong offset would be
  // noticed.
  held[0] = 0x10;
  held[0x11] = 0x42;
  tree.File("radio.mem", held);
  ASSERT_TRUE(Open("sim:" + Memory("radio.mem")));
  RadioMemory memory{};
  ASSERT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  EXPECT_EQ(memory[0], 0x10);
  EXPECT_EQ(memory[0x11], 0x42);

  Image image = BlankImage();
  // An image holds each byte as two hex digits: 7 and F are stored in the radio as 7Fh.
  image[0x11] = {'7', 'F'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
  // The file is written when the port closes, so it has to be closed before the file is read back.
  Close_modem();
  std::string kept = test::TempTree::Read(tree / "radio.mem");
  ASSERT_EQ(kept.size(), 1024u);
  EXPECT_EQ(static_cast<unsigned char>(kept[0x11]), 0x7F);
}

TEST_F(SimLineTest, WithoutAFileTheMemoryLastsAsLongAsTheProcess) {
  ASSERT_TRUE(Open("sim"));
  Image image = BlankImage();
  image[0x12] = {'3', '3'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
  // Closing the port ends the transfer but doesn't clear the radio: the next open of plain sim
  // finds 33h still at 12h.
  Close_modem();
  ASSERT_TRUE(Open("sim"));
  RadioMemory memory{};
  ASSERT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  EXPECT_EQ(memory[0x12], 0x33);
  Close_modem();
}

TEST_F(SimLineTest, AFileThatIsNotARadioMemoryIsRefusedAndLeftAsItIs) {
  const std::string program_file = "PC Programmer Data For Radio\r\n" + std::string(2527, '0');
  tree.File("set.rpd", program_file);
  // One byte short and one byte long: only exactly 1024 bytes pass as a radio memory.
  tree.File("short.mem", std::string(1023, '\0'));
  tree.File("long.mem", std::string(1025, '\0'));
  // An empty file is refused, not filled: only a file that is missing altogether is made blank.
  tree.File("empty.mem", "");
  tree.Dir("adir");
  // Opening a fifo just for reading normally waits until something writes to it, so this case also
  // requires that the check come back without a writer.
  ASSERT_EQ(mkfifo(Memory("fifo").c_str(), 0600), 0);
  for (const char* name : {"set.rpd", "short.mem", "long.mem", "empty.mem", "adir", "fifo"}) {
    EXPECT_FALSE(Open("sim:" + Memory(name))) << name;
    EXPECT_EQ(modem.open_line, "sim:" + Memory(name) + ": not a radio memory file") << name;
  }
  // Refusing must not touch the file either: a program file given by mistake keeps its contents.
  EXPECT_EQ(test::TempTree::Read(tree / "set.rpd"), program_file);
  EXPECT_EQ(test::TempTree::Read(tree / "short.mem").size(), 1023u);
  EXPECT_EQ(test::TempTree::Read(tree / "empty.mem"), "");
  // A missing file is made, but the directories above it are not; the system's own reason is
  // passed on.
  EXPECT_FALSE(Open("sim:" + Memory("no/such/radio.mem")));
  EXPECT_EQ(modem.open_line, "sim:" + Memory("no/such/radio.mem") + ": No such file or directory");
}

TEST_F(SimLineTest, AMissingFileIsMadeBlankAndAFileIsWrittenOnlyWhenTheMemoryChanged) {
  ASSERT_TRUE(Open("sim:" + Memory("new.mem")));
  Close_modem();
  // The blank memory is on disk after an open and close alone, with no transfer.
  EXPECT_EQ(test::TempTree::Read(tree / "new.mem"), std::string(1024, '\0'));

  // The inode number tells whether the file was replaced: a save renames a new file over the old
  // one, which gives the path another inode, while a file left alone keeps its own.
  struct stat before {};
  ASSERT_EQ(stat(Memory("new.mem").c_str(), &before), 0);
  ASSERT_TRUE(Open("sim:" + Memory("new.mem")));
  RadioMemory memory{};
  ASSERT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  Close_modem();
  struct stat after {};
  ASSERT_EQ(stat(Memory("new.mem").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a read wrote the file";

  ASSERT_TRUE(Open("sim:" + Memory("new.mem")));
  Image image = BlankImage();
  // Differs from the blank memory in a single byte, which is enough for the file to be written at
  // close.
  image[0x20] = {'5', 'A'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
  Close_modem();
  ASSERT_EQ(stat(Memory("new.mem").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole, by a new file renamed over it";
  EXPECT_EQ(static_cast<unsigned char>(test::TempTree::Read(tree / "new.mem")[0x20]), 0x5A);
  // One entry in the directory: the new file took over the name and no temporary file stays
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), std::filesystem::directory_iterator()), 1);
}

// Writes a changed block while the port is open, then lets what the test
// does to the files happen before the port closes.
void WriteAndThen(const std::function<void()>& meanwhile) {
  // The port must be open already, and the file that is to receive the memory has to have 20h
  // other than 5Ah, or there would be no change to save. A failed assertion returns from this
  // helper alone, not from the test that called it.
  Image image = BlankImage();
  image[0x20] = {'5', 'A'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
  meanwhile();
  Close_modem();
}

// The memory goes back only into the file that was opened: a path that
// names something else by then keeps what it names, and that is said.
TEST_F(SimLineTest, TheMemoryIsWrittenBackOnlyToTheFileThatWasOpened) {
  // Stands for a file that has nothing to do with the radio and must come through every case
  // unchanged.
  const std::string precious = "the dealer's price list\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> replace;  // given the memory file's path
    std::string left;  // what the path holds after; "dir" for a directory
  };
  // Each case defeats a simpler check. The other memory file has the right size, so size alone
  // won't do; the shortened one is still the same file, so identity alone won't do either. The
  // link would lead a write by path into precious.txt.
  const std::vector<Case> cases{
      {"a link to another file", [&](const std::string& p) {
         std::filesystem::remove(p);
         std::filesystem::create_symlink(tree / "precious.txt", p);
       }, precious},
      {"a directory", [](const std::string& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       }, "dir"},
      {"another memory file", [&](const std::string& p) {
         std::filesystem::remove(p);
         tree.File("r.mem", std::string(1024, '\x77'));
       }, std::string(1024, '\x77')},
      {"the same file cut short", [](const std::string& p) { std::filesystem::resize_file(p, 10); },
       std::string(10, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a directory or a link under this name; remove_all takes
    // either, and removes a link without following it.
    std::filesystem::remove_all(tree / "r.mem");
    tree.File("precious.txt", precious);
    tree.File("r.mem", std::string(1024, '\0'));
    ASSERT_TRUE(Open("sim:" + Memory("r.mem")));
    // The swap happens after the radio took the block and before the close, the moment at which
    // the path is checked again.
    WriteAndThen([&] { c.replace(Memory("r.mem")); });
    // The path appears twice: first as part of the port's name, then as the file that was not
    // saved.
    EXPECT_EQ(modem.close_line, "sim:" + Memory("r.mem") + ": " + Memory("r.mem") +
                                    " not saved: changed since it was opened; left alone");
    if (c.left == "dir") {
      EXPECT_TRUE(std::filesystem::is_directory(tree / "r.mem"));
    } else {
      EXPECT_EQ(test::TempTree::Read(tree / "r.mem"), c.left);
    }
    EXPECT_EQ(test::TempTree::Read(tree / "precious.txt"), precious);
  }
  // Through a link that stays put, the file it names takes the memory.
  std::filesystem::remove_all(tree / "r.mem");
  tree.File("r.mem", std::string(1024, '\0'));
  std::filesystem::create_symlink(tree / "r.mem", tree / "link.mem");
  ASSERT_TRUE(Open("sim:" + Memory("link.mem")));
  WriteAndThen([] {});
  // An empty line means that the close had nothing to report.
  EXPECT_EQ(modem.close_line, "");
  // The new file is renamed over the link's target, not over the link: renaming over link.mem
  // would have replaced the link and left r.mem old.
  EXPECT_TRUE(std::filesystem::is_symlink(tree / "link.mem"));
  EXPECT_EQ(static_cast<unsigned char>(test::TempTree::Read(tree / "r.mem")[0x20]), 0x5A);
}

TEST_F(SimLineTest, AMemoryThatCannotBeSavedIsSaidAndTheFileKept) {
  tree.File("r.mem", std::string(1024, '\0'));
  test::InstallWriteFaults();
  ASSERT_TRUE(Open("sim:" + Memory("r.mem")));
  // Set only once the port is open, so the fault strikes the save at close: 100 of its 1024 bytes
  // go through and the rest fails as on a full disk.
  WriteAndThen([] { test::Faults().fail_after_bytes = 100; });
  EXPECT_EQ(modem.close_line, "sim:" + Memory("r.mem") + ": " + Memory("r.mem") + " not saved: No space left on device");
  EXPECT_EQ(modem.close_error.front(), ' ');
  EXPECT_LE(modem.close_error.size(), 58u);
  // The failed write went to a separate file, so the old memory is still whole, and the single
  // entry checked next shows that the partial file was removed.
  EXPECT_EQ(test::TempTree::Read(tree / "r.mem"), std::string(1024, '\0'));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), std::filesystem::directory_iterator()), 1);
  // The next transfer starts clean.
  test::Faults() = {};
  ASSERT_TRUE(Open("sim:" + Memory("r.mem")));
  WriteAndThen([] {});
  EXPECT_EQ(modem.close_line, "");
}

TEST_F(SimLineTest, ALinkToNothingIsRefusedAndNothingMade) {
  // In the first link the target's directory is missing too; in the second only the file is. The
  // second matters most: creating a file through such a link would succeed and make nowhere.mem.
  std::filesystem::create_symlink(tree / "elsewhere" / "r.mem", tree / "dangling.mem");
  std::filesystem::create_symlink(tree / "nowhere.mem", tree / "nowhere-link.mem");
  for (const char* name : {"dangling.mem", "nowhere-link.mem"}) {
    EXPECT_FALSE(Open("sim:" + Memory(name))) << name;
    EXPECT_EQ(modem.open_line, "sim:" + Memory(name) + ": a symbolic link to a file that does not exist");
  }
  EXPECT_FALSE(std::filesystem::exists(tree / "nowhere.mem"));
  EXPECT_FALSE(std::filesystem::exists(tree / "elsewhere"));
}

// A memory file is a port: one program (one port) at a time, whatever name
// reaches it.
TEST_F(SimLineTest, AMemoryFileIsHeldForOnePortAtATime) {
  tree.File("c.mem", std::string(1024, '\0'));
  // A second name for the same file: the hold has to follow the file, not the text of the path.
  std::filesystem::create_symlink(tree / "c.mem", tree / "d.mem");
  ASSERT_TRUE(Open("sim:" + Memory("c.mem")));
  RadioBytes memory{};
  MemoryFile other;
  // Refused even within this one process, while the port has the file open under its other name.
  EXPECT_EQ(other.Open(Memory("d.mem"), memory), kMemoryInUse);
  EXPECT_EQ(HoldMemoryFile(Memory("c.mem")), kMemoryInUse);
  WriteAndThen([] {});
  // Held after the save too: the lock went along to the new file, until
  // the port closed.
  EXPECT_EQ(other.Open(Memory("d.mem"), memory), "");
  // The other way round: with the file held by a MemoryFile, it is the port that can't open it.
  EXPECT_FALSE(Open("sim:" + Memory("c.mem")));
  EXPECT_EQ(modem.open_line, "sim:" + Memory("c.mem") + ": in use by another program");
  // Assigning an empty MemoryFile gives up the hold, which the steps below need free.
  other = MemoryFile{};

  // Held for a round, then taken over by the port's open.
  ASSERT_EQ(HoldMemoryFile(Memory("c.mem")), "");
  EXPECT_EQ(HoldMemoryFile(Memory("d.mem")), kMemoryInUse);
  // The port may open a file this process holds through HoldMemoryFile, and it takes that hold
  // over: after the close the file is free, so the next hold succeeds.
  ASSERT_TRUE(Open("sim:" + Memory("c.mem")));
  Close_modem();
  EXPECT_EQ(HoldMemoryFile(Memory("d.mem")), "");
  // These holds belong to the process and not to a local object, so they are given up by hand
  // before the test ends.
  ReleaseHeldMemoryFiles();
}

// Root may write any file, so the check runs as another user: a memory file
// that the program could not write back is refused when the port opens,
// before anything is sent.
TEST_F(SimLineTest, AFileThatCouldNotBeWrittenBackIsRefusedAtOpen) {
  // The other user must be able to pass through the tree's root, or the open would be denied there
  // and say nothing about the memory file.
  std::filesystem::permissions(tree.root(), std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_exec);
  tree.File("ro/r.mem", std::string(1024, '\0'));
  // Others may list and enter this directory but not write in it, and may read the file but not
  // change it. Reading alone would therefore work; it is writing back that is impossible.
  std::filesystem::permissions(tree / "ro", std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
  std::filesystem::permissions(tree / "ro/r.mem", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  const std::string path = Memory("ro/r.mem");
  // The change of user can't be undone, so it happens in a child and the test process keeps its
  // rights.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    RadioBytes memory{};
    MemoryFile file;
    std::string why = file.Open(path, memory);
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test program.
    _exit(why == "Permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: could not become another user";
}

TEST_F(SimLineTest, OtherNamesAreDevices) {
  EXPECT_FALSE(Open(Memory("no-such-device")));
  // Any name that isn't the simulator's goes to the real serial code, whose message adds what
  // ports were found: none, because SetUp points the search at a directory that doesn't exist.
  EXPECT_EQ(modem.open_line,
            Memory("no-such-device") + ": No such file or directory; no serial ports found");
}

}  // namespace
}  // namespace kb::sim
