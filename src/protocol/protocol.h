// What the PC and the radio's programming adaptor say to each other. Every
// byte the PC sends comes back first as the adaptor's echo, then the radio's
// answer follows.
//
//   link check   56h                          answer 11h
//   read         52h, address high, low       answer the 4 bytes at the address
//   write        57h, address high, low, 4 bytes
//                                             answer the 4 bytes as stored
//
// The memory travels in blocks of 4 bytes from address 0 to the last block
// of the set (8 x 99 + 16 = 808 for 99 channels).
#pragma once

#include <array>
#include <cstdint>

namespace kb::protocol {

constexpr std::uint8_t kLinkCheck = 0x56;
constexpr std::uint8_t kLinkOk = 0x11;
constexpr std::uint8_t kRead = 0x52;
constexpr std::uint8_t kWrite = 0x57;

constexpr int kBlockSize = 4;
constexpr int kReadRequestSize = 3;
constexpr int kWriteRequestSize = 3 + kBlockSize;
// What arrives for a request: its echo, then the radio's 4 bytes.
constexpr int kReadAnswerSize = kReadRequestSize + kBlockSize;
constexpr int kWriteAnswerSize = kWriteRequestSize + kBlockSize;

// The request length that a first byte starts; 0 for a byte that starts none.
constexpr int RequestSize(std::uint8_t first) {
  switch (first) {
    case kLinkCheck: return 1;
    case kRead: return kReadRequestSize;
    case kWrite: return kWriteRequestSize;
    default: return 0;
  }
}

}  // namespace kb::protocol

namespace kb {

using Block = std::array<std::uint8_t, protocol::kBlockSize>;
using WriteRequest = std::array<std::uint8_t, protocol::kWriteRequestSize>;

}  // namespace kb
