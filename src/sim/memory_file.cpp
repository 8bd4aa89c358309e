/*
 * Opens, checks, holds and replaces the file behind a simulated radio's memory. Open works on a
 * local handle and buffer until its checks are done, and Save later writes through the handle it
 * kept. HoldMemoryFile parks opened files in one map, from which TakeHeldMemoryFile moves them to
 * their radio and ReleaseHeldMemoryFiles drops the rest.
 */
#include "sim/memory_file.h"

#include <cerrno>
#include <map>

#include "platform/std_streams.h"

namespace kb::sim {
namespace {

std::string_view BytesOf(const RadioBytes& memory) {
  return {reinterpret_cast<const char*>(memory.data()), memory.size()};
}

struct HeldMemory {
  MemoryFile file;
  RadioBytes memory{};
};

std::map<std::string, HeldMemory>& Held() {
  static std::map<std::string, HeldMemory> held;
  return held;
}

}  // namespace

std::string MemoryFile::Open(const std::string& path, RadioBytes& memory) {
  *this = MemoryFile{};
  switch (platform::KindOf(path)) {
    case platform::PathKind::Missing: {
      // A link whose file is missing would make that file, wherever it is.
      if (platform::IsSymbolicLink(path)) return "a symbolic link to a file that does not exist";
      int made = platform::WriteNewFile(path, BytesOf(memory));
      // EEXIST means the file appeared after KindOf looked; it is then opened below like one that
      // was already there.
      if (made != 0 && made != EEXIST) return platform::ErrorText(made);
      break;
    }
    case platform::PathKind::File:
      break;
    case platform::PathKind::Directory:
    case platform::PathKind::Other:
      return std::string(kNotAMemoryFile);
  }
  platform::HeldFile held;
  if (int err = platform::HoldFile(path, held); err != 0) {
    if (err == EBUSY) return std::string(kMemoryInUse);
    if (err == EISDIR || err == platform::kNotRegularFile) return std::string(kNotAMemoryFile);
    return platform::ErrorText(err);
  }
  std::string bytes;
  // One byte more than a memory is asked for, so a longer file yields 1025 bytes instead of 1024
  // and is refused without being read whole.
  if (int err = platform::ReadHeldFile(held, bytes, memory.size() + 1); err != 0)
    return platform::ErrorText(err);
  if (bytes.size() != memory.size()) return std::string(kNotAMemoryFile);
  // One that could not be kept fails now, not unseen when the memory changes.
  if (int cannot = platform::CheckFileWritable(path); cannot != 0) return platform::ErrorText(cannot);
  // Nothing is handed over until the checks have passed, so a failure leaves memory unchanged and
  // this object without a file.
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(bytes[i]);
  path_ = path;
  held_ = std::move(held);
  return "";
}

std::string MemoryFile::Save(const RadioBytes& memory) {
  int err = platform::ReplaceHeldFile(held_, path_, BytesOf(memory));
  if (err == platform::kNotTheHeldFile) return platform::ErrorText(err) + "; left alone";
  return err == 0 ? "" : platform::ErrorText(err);
}

std::string HoldMemoryFile(const std::string& path) {
  HeldMemory held;
  if (std::string why = held.file.Open(path, held.memory); !why.empty()) return why;
  Held()[path] = std::move(held);
  return "";
}

bool TakeHeldMemoryFile(const std::string& path, MemoryFile& file, RadioBytes& memory) {
  auto it = Held().find(path);
  if (it == Held().end()) return false;
  file = std::move(it->second.file);
  memory = it->second.memory;
  // The handle has moved to the caller by now, so removing the entry does not let go of the file.
  Held().erase(it);
  return true;
}

void ReleaseHeldMemoryFiles() { Held().clear(); }

}  // namespace kb::sim
