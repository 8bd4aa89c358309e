// SHA-256 (FIPS 180-4), for the record of which file went into a radio: a
// digest fed in pieces, and the hex text of a file's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kb::platform {

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest of everything given as 64 lower-case hex digits, as
  // sha256sum prints it; the object is spent afterwards.
  std::string Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

// The digest of bytes.
std::string Sha256Hex(std::string_view bytes);
// The same of a file's contents; nullopt when it cannot be read (error,
// when given, receives the errno value).
std::optional<std::string> FileSha256Hex(const std::string& path, int* error = nullptr);

}  // namespace kb::platform
