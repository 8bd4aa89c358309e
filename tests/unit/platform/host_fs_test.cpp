// Whole-file reads and writes on the host: what is not a regular file, a
// name as long as the system allows, and one file under two names.
#include "platform/host_fs.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/std_streams.h"
#include "support/fake_lp.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScratchDir;

// Gives 0 when the whole read succeeds, otherwise the error that ReadFileBlocks stored. The
// callback accepts every block, so a failure cannot come from the caller stopping early.
int ReadError(const std::string& path) {
  int err = 0;
  return ReadFileBlocks(path, [](std::string_view) { return true; }, &err) ? 0 : err;
}

TEST(HostFiles, WhatIsNotARegularFileIsSaidSo) {
  ScratchDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Each link names the other, relative to the directory they share, so following either one never
  // reaches a file and ends in ELOOP. A link may be made before its target exists.
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  const std::string loop = (dir / "loop-a").string();

  // /dev/full can be opened and fails only when written, with ENOSPC. Getting kNotRegularFile
  // instead shows that the kind of file decides the result.
  EXPECT_EQ(WriteFileAtomic("/dev/full", "x", false), kNotRegularFile);
  EXPECT_EQ(WriteFileAtomic(fifo, "x", false), kNotRegularFile);
  EXPECT_EQ(CheckFileWritable(fifo), kNotRegularFile);
  EXPECT_EQ(ReadError(fifo), kNotRegularFile);  // not waited on for a writer
  EXPECT_EQ(ReadError("/dev/null"), kNotRegularFile);
  EXPECT_EQ(ReadError(dir.Path().string()), EISDIR);
  EXPECT_EQ(ReadError(loop), ELOOP);
  EXPECT_EQ(WriteFileAtomic(loop, "x", false), ELOOP);
  EXPECT_EQ(ErrorText(kNotRegularFile), "not a regular file");
  EXPECT_EQ(ErrorText(ELOOP), "Too many levels of symbolic links");
  // The refused write must leave the FIFO itself in place; a rename over it would have turned it
  // into a regular file.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

TEST(HostFiles, ANameAsLongAsTheSystemAllowsIsWritten) {
  ScratchDir dir;
  // With the name already at NAME_MAX bytes, a temporary name made by adding a suffix to it would
  // fail with ENAMETOOLONG.
  const std::string name(NAME_MAX, 'n');
  const std::string path = (dir / name).string();
  EXPECT_EQ(CheckFileWritable(path), 0);
  EXPECT_EQ(WriteFileAtomic(path, "new", true), 0);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(WriteFileAtomic(path, "again", true), 0);
  EXPECT_EQ(ReadBytes(path), "again");
  // One entry after both writes means that no temporary file was left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(HostFiles, CheckFileWritableKnowsBeforehandWhatTheWriteWouldSay) {
  ScratchDir dir;
  std::ofstream(dir / "there") << "x";
  EXPECT_EQ(CheckFileWritable((dir / "there").string()), 0);
  EXPECT_EQ(CheckFileWritable((dir / "new").string()), 0);
  EXPECT_EQ(CheckFileWritable((dir / "missing" / "new").string()), ENOENT);
  EXPECT_EQ(CheckFileWritable((dir / "there" / "new").string()), ENOTDIR);
  EXPECT_EQ(CheckFileWritable(dir.Path().string()), EISDIR);
  // The check answered 0 for this name above, and must do so without leaving a new file behind.
  EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(HostFiles, SameFileThroughLinks) {
  ScratchDir dir;
  std::ofstream(dir / "set.rpd") << "x";
  // Same content as set.rpd, so a comparison by bytes would wrongly call the two the same file.
  std::ofstream(dir / "other.rpd") << "x";
  fs::create_symlink("set.rpd", dir / "soft.rpd");
  fs::create_hard_link(dir / "set.rpd", dir / "hard.rpd");
  const std::string set = (dir / "set.rpd").string();
  EXPECT_TRUE(SameFile(set, set));
  EXPECT_TRUE(SameFile((dir / "soft.rpd").string(), set));
  EXPECT_TRUE(SameFile((dir / "hard.rpd").string(), (dir / "soft.rpd").string()));
  EXPECT_TRUE(SameFile((dir / "." / "set.rpd").string(), set));
  EXPECT_FALSE(SameFile((dir / "other.rpd").string(), set));
  // A missing file is not the same even as itself, so equal path strings alone must not give true.
  EXPECT_FALSE(SameFile((dir / "missing.rpd").string(), (dir / "missing.rpd").string()));
}

// A directory and its missing parents; whether any was made; what stands
// in the way.
TEST(HostFiles, MakeDirectoriesMakesTheMissingParentsToo) {
  ScratchDir dir;
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::string path;
    int err;
    bool created;
  };
  const std::string d = dir.Path().string();
  // The order matters, since all cases share one tree: the first makes a/b/c, the second finds it
  // there, and "/a//d/" then has only d left to make.
  const Case cases[] = {
      {d + "/a/b/c", 0, true},
      {d + "/a/b/c", 0, false},  // there already
      {d + "/a/b/", 0, false},
      {d + "/a//d/", 0, true},
      {d, 0, false},
      {"/", 0, false},
      {d + "/file", ENOTDIR, false},
      {d + "/file/sub", ENOTDIR, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that never sets it fails the test.
    bool created = !c.created;
    EXPECT_EQ(MakeDirectories(c.path, created), c.err) << c.path;
    EXPECT_EQ(created, c.created) << c.path;
    if (c.err == 0) {
      EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "a" / "d"));

  // A parent that may not be written: refused with the system's reason.
  if (geteuid() != 0) {
    // Root is not held back by permission bits, so EACCES can be expected only from an ordinary
    // user.
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    bool created = true;
    // The missing parent x already cannot be made, so nothing is created and the flag, set to true
    // beforehand, must come back false.
    EXPECT_EQ(MakeDirectories((dir / "locked" / "x" / "y").string(), created), EACCES);
    EXPECT_FALSE(created);
    fs::permissions(dir / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace kb::platform
