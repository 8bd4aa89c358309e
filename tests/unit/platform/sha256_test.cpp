/*
 * Checks the digest code against known values by three routes: a whole message at once, the same
 * message in pieces, and a file. The first two share one table of messages; the file is compared
 * with the one-shot digest, so it relies on the first test.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kb::platform {
namespace {

struct Vector {
  std::string message;
  std::string digest;
};

// The standard's examples, and lengths at the edges of a block and of its
// padding.
std::vector<Vector> Vectors() {
  // Padding adds at least 9 bytes, so 55 is the longest message that still fits one 64-byte block.
  return {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
}

TEST(Sha256, KnownDigests) {
  for (const Vector& v : Vectors())
    EXPECT_EQ(Sha256Hex(v.message), v.digest) << v.message.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  for (const Vector& v : Vectors()) {
    // Sizes on both sides of a block make pieces straddle its edge. The empty message gets no
    // Update at all, only Finish.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
      Sha256 sha;
      for (std::size_t at = 0; at < v.message.size(); at += piece)
        sha.Update(std::string_view(v.message).substr(at, piece));
      EXPECT_EQ(sha.Finish(), v.digest) << v.message.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(Sha256, AFilesDigestOrWhyItCannotBeRead) {
  std::string dir = ::testing::TempDir();
  std::string path = dir + "/sha256_test.bin";
  std::string bytes(70000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  {
    // The block around the stream closes it, so all bytes are on disk before the digest is taken.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  EXPECT_EQ(FileSha256Hex(path), Sha256Hex(bytes));
  int err = 0;
  EXPECT_EQ(FileSha256Hex(dir + "/no such file", &err), std::nullopt);
  EXPECT_EQ(err, ENOENT);
  // A directory can be opened for reading and fails only at the read, so that error must be
  // reported too.
  EXPECT_EQ(FileSha256Hex(dir, &err), std::nullopt);
  EXPECT_EQ(err, EISDIR);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kb::platform
