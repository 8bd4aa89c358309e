// The simulated radio behind a port named sim or sim:FILE.
#include "sim/sim_line.h"

#include <gtest/gtest.h>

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

TEST_F(SimLineTest, AMemoryFileThatCannotBeKeptFailsTheOpen) {
  tree.Dir("adir");
  EXPECT_FALSE(Open("sim:" + Memory("adir")));
  EXPECT_EQ(modem.open_line, "sim:" + Memory("adir") + ": Is a directory");
  EXPECT_FALSE(Open("sim:" + Memory("no/such/radio.mem")));
  EXPECT_EQ(modem.open_line, "sim:" + Memory("no/such/radio.mem") + ": No such file or directory");
}

TEST_F(SimLineTest, OtherNamesAreDevices) {
  EXPECT_FALSE(Open(Memory("no-such-device")));
  EXPECT_EQ(modem.open_line,
            Memory("no-such-device") + ": No such file or directory; no serial ports found");
}

}  // namespace
}  // namespace kb::sim
