#include "cli/radio_log.h"

#include <array>
#include <cstdio>

#include "cli/messages.h"
#include "exchange/csv.h"
#include "link/blocks.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

constexpr std::string_view kHeader =
    "time,port,file,result,stopped_at,seconds,serial,backup,read_again\n";

}  // namespace

int RadioLog::Open() { return path_.empty() ? kDone : Write(""); }

int RadioLog::Append(const std::string& started, const std::string& device,
                     const std::string& file, const RadioOutcome& outcome) {
  if (path_.empty()) return kDone;
  std::array<char, 32> seconds{};
  std::snprintf(seconds.data(), seconds.size(), "%.1f", outcome.seconds);
  auto field = [](const std::string& text) {
    return exchange::CsvField(text, exchange::EdgeSpaces::Kept);
  };
  std::string row = field(started) + "," + field(device) + "," + field(file) + "," +
                    field(outcome.result) + "," + (outcome.at ? Hex4(*outcome.at) : "") + "," +
                    seconds.data() + "," + field(outcome.serial) + "," + field(outcome.backup) + "," +
                    std::to_string(outcome.read_again) + "\n";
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
