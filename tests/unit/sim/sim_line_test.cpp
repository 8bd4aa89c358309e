// The simulated radio behind a port named sim or sim:FILE.
#include "sim/sim_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>

#include "link/blocks.h"
#include "link/port.h"
#include "platform/options.h"
#include "support/drive_tree.h"
#include "support/fixture.h"

namespace kb::sim {
namespace {

class SimLineTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    saved_ = platform::Settings();
    platform::Settings().ports_root = "/nonexistent/kb300-ports";
    platform::InstallSerial(MakeLineWithSimulator(*hl.clock));
  }
  void TearDown() override { platform::Settings() = saved_; }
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
    ASSERT_EQ(ParseSimulatorName(c.device, name), "");
    EXPECT_EQ(name.file, c.file);
    EXPECT_EQ(name.noise.flip, c.flip);
    EXPECT_EQ(name.noise.drop, c.drop);
    EXPECT_EQ(name.noise.bounce_ms, c.bounce_ms);
    EXPECT_EQ(name.noise.bounce_every_ms, c.bounce_every_ms);
    EXPECT_EQ(name.seed, c.seed);
  }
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
    EXPECT_FALSE(Open(device)) << device;
    EXPECT_EQ(modem.open_line, std::string(device) + ": " + why) << device;
  }
  for (const char* other : {"sim:?flip=1", "/dev/ttyS0?flip=1", "simx?flip=1"}) EXPECT_FALSE(IsSimulatorName(other)) << other;
}

TEST_F(SimLineTest, ThePortsOptionsPutTheNoiseOnTheLine) {
  // Every byte to the program lost: not even the link check's echo comes.
  ASSERT_TRUE(Open("sim?drop=1"));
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
  held[0] = 0x10;
  held[0x11] = 0x42;
  tree.File("radio.mem", held);
  ASSERT_TRUE(Open("sim:" + Memory("radio.mem")));
  RadioMemory memory{};
  ASSERT_EQ(ReadBlocks(memory, {}).end, TransferEnd::Complete);
  EXPECT_EQ(memory[0], 0x10);
  EXPECT_EQ(memory[0x11], 0x42);

  Image image = BlankImage();
  image[0x11] = {'7', 'F'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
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
  tree.File("short.mem", std::string(1023, '\0'));
  tree.File("long.mem", std::string(1025, '\0'));
  tree.File("empty.mem", "");
  tree.Dir("adir");
  ASSERT_EQ(mkfifo(Memory("fifo").c_str(), 0600), 0);
  for (const char* name : {"set.rpd", "short.mem", "long.mem", "empty.mem", "adir", "fifo"}) {
    EXPECT_FALSE(Open("sim:" + Memory(name))) << name;
    EXPECT_EQ(modem.open_line, "sim:" + Memory(name) + ": not a radio memory file") << name;
  }
  EXPECT_EQ(test::TempTree::Read(tree / "set.rpd"), program_file);
  EXPECT_EQ(test::TempTree::Read(tree / "short.mem").size(), 1023u);
  EXPECT_EQ(test::TempTree::Read(tree / "empty.mem"), "");
  EXPECT_FALSE(Open("sim:" + Memory("no/such/radio.mem")));
  EXPECT_EQ(modem.open_line, "sim:" + Memory("no/such/radio.mem") + ": No such file or directory");
}

TEST_F(SimLineTest, AMissingFileIsMadeBlankAndAFileIsWrittenOnlyWhenTheMemoryChanged) {
  ASSERT_TRUE(Open("sim:" + Memory("new.mem")));
  Close_modem();
  EXPECT_EQ(test::TempTree::Read(tree / "new.mem"), std::string(1024, '\0'));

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
  image[0x20] = {'5', 'A'};
  ASSERT_EQ(WriteBlocks(image, {}).end, TransferEnd::Complete);
  Close_modem();
  ASSERT_EQ(stat(Memory("new.mem").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole, by a new file renamed over it";
  EXPECT_EQ(static_cast<unsigned char>(test::TempTree::Read(tree / "new.mem")[0x20]), 0x5A);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), std::filesystem::directory_iterator()), 1);
}

TEST_F(SimLineTest, OtherNamesAreDevices) {
  EXPECT_FALSE(Open(Memory("no-such-device")));
  EXPECT_EQ(modem.open_line,
            Memory("no-such-device") + ": No such file or directory; no serial ports found");
}

}  // namespace
}  // namespace kb::sim
