// A port's lock file, as terminal programs read and write it.
#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/options.h"
#include "support/child_process.h"
#include "support/drive_tree.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

std::string PidText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    Settings().ports_root = tree.root().string();
    lock_dir_ = tree.Dir("run/lock").string();
    tree.File("dev/ttyUSB0");
    fs::create_directories(tree / "dev/serial/by-path");
    fs::create_symlink("../../ttyUSB0", tree / "dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
  }
  void TearDown() override { Settings() = saved_; }
  std::string Device() const { return (tree / "dev/ttyUSB0").string(); }
  std::string Lock() const { return lock_dir_ + "/LCK..ttyUSB0"; }

  test::TempTree tree;
  std::string lock_dir_;
  HostSettings saved_;
};

TEST_F(LockFileTest, TakenWithThePidInTenCharactersAndRemovedAtRelease) {
  // By the link's name, the node's name.
  EXPECT_EQ(LockFileOf((tree / "dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0").string()), Lock());
  LockFileClaim claim = TakeLockFile(Device());
  EXPECT_FALSE(claim.held_by);
  EXPECT_FALSE(claim.held_here);
  EXPECT_EQ(claim.path, Lock());
  EXPECT_EQ(test::TempTree::Read(Lock()), PidText(getpid()));
  EXPECT_EQ(test::TempTree::Read(Lock()).size(), 11u);
  EXPECT_FALSE(LockFileHolder(Lock())) << "this process holds no port against itself";
  // The same port again in this process, by another name.
  LockFileClaim again = TakeLockFile((tree / "dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0").string());
  EXPECT_TRUE(again.held_here);
  EXPECT_EQ(again.path, "");
  ReleaseLockFile(again);
  EXPECT_TRUE(fs::exists(Lock()));
  ReleaseLockFile(claim);
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(LockFileTest, AnotherLiveProcesssLockRefusesThePortAndStaysAsItWas) {
  test::WaitingChild minicom("minicom");
  ASSERT_TRUE(minicom.ready());
  tree.File("run/lock/LCK..ttyUSB0", PidText(minicom.pid()));
  LockFileClaim claim = TakeLockFile(Device());
  ASSERT_TRUE(claim.held_by);
  EXPECT_EQ(claim.held_by->pid, minicom.pid());
  EXPECT_EQ(claim.held_by->name, "minicom");
  EXPECT_EQ(claim.held_by->how, PortHolder::How::kLockFile);
  EXPECT_EQ(claim.path, "");
  EXPECT_EQ(test::TempTree::Read(Lock()), PidText(minicom.pid()));
  ReleaseLockFile(claim);
  EXPECT_TRUE(fs::exists(Lock()));
}

// A stale lock: its process ended, or it had this process's pid before.
TEST_F(LockFileTest, AStaleLockIsReplaced) {
  test::WaitingChild ended;
  ASSERT_TRUE(ended.ready());
  ended.End();
  for (int stale_pid : {static_cast<int>(ended.pid()), static_cast<int>(getpid())}) {
    tree.File("run/lock/LCK..ttyUSB0", PidText(stale_pid));
    EXPECT_FALSE(LockFileHolder(Lock()));
    LockFileClaim claim = TakeLockFile(Device());
    EXPECT_FALSE(claim.held_by);
    EXPECT_EQ(claim.path, Lock());
    EXPECT_EQ(test::TempTree::Read(Lock()), PidText(getpid()));
    ReleaseLockFile(claim);
    EXPECT_FALSE(fs::exists(Lock()));
  }
}

// An empty file may be a lock just being written; text that is no pid is
// not ours to remove. Either way the port is held, and the file named.
TEST_F(LockFileTest, ALockFileThatHoldsNoPidHoldsThePort) {
  for (const std::string& text : {std::string(), std::string("hello\n"), std::string("  12a4\n"),
                                  std::string("99999999999999999999\n")}) {
    SCOPED_TRACE(text);
    tree.File("run/lock/LCK..ttyUSB0", text);
    LockFileClaim claim = TakeLockFile(Device());
    ASSERT_TRUE(claim.held_by);
    EXPECT_EQ(claim.held_by->pid, 0);
    EXPECT_EQ(HolderText(*claim.held_by), "the lock file " + Lock());
    EXPECT_EQ(test::TempTree::Read(Lock()), text);
  }
}

// Its pid in other forms that terminal programs write: left-aligned, no newline.
TEST_F(LockFileTest, APidWithoutPaddingIsReadToo) {
  test::WaitingChild holder("picocom");
  ASSERT_TRUE(holder.ready());
  for (const std::string& text : {std::to_string(holder.pid()), std::to_string(holder.pid()) + "\n"}) {
    tree.File("run/lock/LCK..ttyUSB0", text);
    auto held = LockFileHolder(Lock());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->pid, holder.pid());
  }
}

TEST_F(LockFileTest, NoLockWhereTheDirectoryIsMissingOrNotWritable) {
  fs::remove(lock_dir_);
  LockFileClaim claim = TakeLockFile(Device());
  EXPECT_FALSE(claim.held_by);
  EXPECT_EQ(claim.path, "");
  ReleaseLockFile(claim);

  // A directory this user may not write: as nobody where the test is root.
  tree.Dir("run/lock");
  fs::permissions(tree.root(), fs::perms::all);
  fs::permissions(tree / "run", fs::perms::all);
  fs::permissions(lock_dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                 fs::perms::group_read | fs::perms::others_read);
  std::string result = test::InAChild([&] {
    if (geteuid() == 0 && !test::BecomeNobody()) _exit(2);
    if (geteuid() != 0 && access(lock_dir_.c_str(), W_OK) == 0) chmod(lock_dir_.c_str(), 0555);
    LockFileClaim c = TakeLockFile(Device());
    return std::string(c.held_by ? "held" : "free") + "|" + c.path;
  });
  EXPECT_EQ(result, "free|");
  EXPECT_FALSE(fs::exists(Lock()));
}

// A child process started after the lock was taken (a port of several
// radios) leaves it to the process that took it.
TEST_F(LockFileTest, OnlyTheProcessThatTookItReleasesIt) {
  LockFileClaim claim = TakeLockFile(Device());
  ASSERT_EQ(claim.path, Lock());
  std::string result = test::InAChild([&] {
    LockFileClaim mine = TakeLockFile(Device());
    ReleaseLockFile(claim);
    return std::string(mine.held_by && mine.held_by->pid == getppid() ? "parent's" : "?");
  });
  EXPECT_EQ(result, "parent's");
  EXPECT_EQ(test::TempTree::Read(Lock()), PidText(getpid()));
  ReleaseLockFile(claim);
  EXPECT_FALSE(fs::exists(Lock()));
}

}  // namespace
}  // namespace kb::platform
