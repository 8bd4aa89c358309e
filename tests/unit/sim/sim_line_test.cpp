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
    EXPECT_EQ(modem.open_reason, "not a radio memory file") << name;
  }
  EXPECT_EQ(test::TempTree::Read(tree / "set.rpd"), program_file);
  EXPECT_EQ(test::TempTree::Read(tree / "short.mem").size(), 1023u);
  EXPECT_EQ(test::TempTree::Read(tree / "empty.mem"), "");
  EXPECT_FALSE(Open("sim:" + Memory("no/such/radio.mem")));
  EXPECT_EQ(modem.open_reason, "No such file or directory");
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
  EXPECT_EQ(modem.open_reason, "No such file or directory");
}

}  // namespace
}  // namespace kb::sim
