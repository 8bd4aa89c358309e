#include "cli/radio_log.h"

#include <array>
#include <cstdio>
#include <optional>

#include "cli/messages.h"
#include "exchange/csv.h"
#include "link/blocks.h"
#include "platform/host_fs.h"
#include "platform/identity.h"
#include "platform/std_streams.h"
#include "version.h"

namespace kb::cli {
namespace {

constexpr std::string_view kHeader =
    "time,port,file,result,stopped_at,seconds,serial,backup,read_again,by_path,sha256,version,user,"
    "host\n";
constexpr std::size_t kFirstLineRoom = 4096;

// The text up to the first line end of a file that exists and holds
// something; nullopt for any other (a missing or empty file takes the
// header, and one that cannot be read is told by the append).
std::optional<std::string> FirstLine(const std::string& path) {
  if (platform::KindOf(path) != platform::PathKind::File) return std::nullopt;
  std::string start;
  bool read = platform::ReadFileBlocks(path, [&](std::string_view block) {
    start.append(block.substr(0, kFirstLineRoom - start.size()));
    return start.size() < kFirstLineRoom && start.find('\n') == std::string::npos;
  });
  if (!read || start.empty()) return std::nullopt;
  start = start.substr(0, start.find('\n'));
  if (!start.empty() && start.back() == '\r') start.pop_back();
  return start;
}

// A log begun by another program (or an older one) with other columns.
bool HasOtherColumns(const std::string& path) {
  auto line = FirstLine(path);
  return line && *line != kHeader.substr(0, kHeader.size() - 1);
}

// NAME-n.csv beside NAME.csv (NAME-n without an extension).
std::string Numbered(const std::string& path, int n) {
  std::size_t name = path.rfind('/') + 1;  // 0 without a directory
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

}  // namespace

int RadioLog::Open() {
  if (path_.empty()) return kDone;
  const std::string asked = path_;
  for (int n = 2; HasOtherColumns(path_); ++n) path_ = Numbered(asked, n);
  if (path_ != asked)
    Say(asked + " has other columns than " + std::string(kHeader.substr(0, kHeader.size() - 1)) +
        "; the rows go to " + path_);
  return Write("");
}

RunFacts ThisRun(std::string sha256) {
  return {std::move(sha256), KB_VERSION, platform::ThisUser(), platform::HostName()};
}

int RadioLog::Append(const std::string& started, const RadioPlace& place, const RadioOutcome& outcome) {
  if (path_.empty()) return kDone;
  std::array<char, 32> seconds{};
  std::snprintf(seconds.data(), seconds.size(), "%.1f", outcome.seconds);
  auto field = [](const std::string& text) {
    return exchange::CsvField(text, exchange::EdgeSpaces::Kept);
  };
  std::string row = field(started) + "," + field(place.port) + "," + field(place.file) + "," +
                    field(outcome.result) + "," + (outcome.at ? Hex4(*outcome.at) : "") + "," +
                    seconds.data() + "," + field(outcome.serial) + "," + field(outcome.backup) + "," +
                    std::to_string(outcome.read_again) + "," + field(place.by_path) + "," +
                    field(facts_.sha256) + "," + field(facts_.version) + "," + field(facts_.user) + "," +
                    field(facts_.host) + "\n";
  return Write(row);
}

int RadioLog::Write(const std::string& rows) {
  if (int err = platform::AppendToFile(path_, rows, kHeader); err != 0) {
    Say(path_ + ": " + platform::ErrorText(err));
    return kFileError;
  }
  return kDone;
}

}  // namespace kb::cli
