#include "cli/radio_job.h"

#include <array>
#include <cstdio>

#include "cli/before_write.h"
#include "cli/messages.h"
#include "cli/set_file.h"
#include "files/rpd_file.h"
#include "link/port.h"
#include "link/port_messages.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/text.h"

namespace kb::cli {
namespace {

std::string Seconds(double s) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f s", s);
  return text.data();
}

// One transfer of a job, with its phase and its block count shown.
class Transfer {
 public:
  Transfer(JobProgress& progress, JobPhase phase) : progress_(progress) {
    progress_.Phase(phase);
    hooks_.stop = [] { return platform::PendingTermination() != 0; };
    hooks_.done = [this](unsigned) { progress_.Block(++done_); };
  }
  const TransferHooks& hooks() const { return hooks_; }

 private:
  JobProgress& progress_;
  TransferHooks hooks_;
  int done_ = 0;
};

// Fills the outcome for a transfer that did not complete; false then.
bool Completed(const TransferResult& r, bool writing, const std::string& device,
               RadioOutcome& out) {
  if (r.end == TransferEnd::Complete) return true;
  out.status = kFailed;
  std::string where = Hex4(r.at) + " H";
  switch (r.end) {
    case TransferEnd::NoAnswer:
      out.result = "no answer";
      out.errors.push_back(device + ": no answer from the radio");
      break;
    case TransferEnd::Stopped:
      out.result = "interrupted";
      out.at = r.at;
      out.errors.push_back(device + ": interrupted, stopped at " + where);
      break;
    case TransferEnd::Failed:
      out.at = r.at;
      if (writing) {
        out.result = "stopped";
        out.errors.push_back(device + ": stopped at " + where + ", the block was not confirmed");
      } else {
        out.result = "read failed";
        out.errors.push_back(device + ": read failed at address " + where);
      }
      break;
    case TransferEnd::Disconnected:
      out.result = "disconnected";
      out.at = r.at;
      out.errors.push_back(DisconnectedMessage(device).line);
      break;
    case TransferEnd::Complete:
      break;
  }
  return false;
}

constexpr std::size_t kShownDifferences = 20;

// Reads the radio and compares it with the image written, or for a verify
// with the file's.
void Verify(const RadioJob& job, const Image& written, const std::string& device,
            JobProgress& progress, RadioOutcome& out) {
  Transfer transfer(progress, JobPhase::Verifying);
  RadioMemory memory{};
  if (!Completed(ReadBlocks(memory, transfer.hooks()), false, device, out)) return;
  if (job.kind == JobKind::Write) {
    // Every byte sent, as sent.
    out.differences = Differences(memory, memory, MemoryOfImage(written),
                                  LastBlock() + protocol::kBlockSize);
  } else {
    // The radio's set as the editor would read and write it again, up to
    // the file's last entry: bytes that the set does not keep (the spacing
    // flag of an empty channel, say) are no difference.
    out.serial = SerialOfMemory(memory);
    Image wanted =
        job.serial == SerialFrom::Radio ? ImageWithSerial(job.image, out.serial) : job.image;
    out.differences = Differences(memory, MemoryOfImage(ImageOfRadio(memory)),
                                  MemoryOfImage(wanted), static_cast<unsigned>(FileEntryCount()));
  }
  std::size_t n = out.differences.size();
  if (!job.all_differences && n > kShownDifferences) {
    out.differences.resize(kShownDifferences);
    out.differences.push_back("\u2026 and " + std::to_string(n - kShownDifferences) +
                              " more (--all-differences lists them)");
  }
  for (auto& line : out.differences) line = device + ": " + line;
  if (n == 0) return;
  out.status = kFailed;
  out.result = "differs";
  out.errors.push_back(device + ": the radio differs from the file at " + std::to_string(n) +
                       (n == 1 ? " address" : " addresses"));
}

// What a write reads of the radio before its first block; false, with the
// outcome filled, when that read failed.
bool ReadBeforeWrite(ReadFirst what, const std::string& device, JobProgress& progress,
                     RadioMemory& held, RadioOutcome& out) {
  if (what == ReadFirst::Whole) {
    Transfer transfer(progress, JobPhase::BackingUp);
    if (Completed(ReadBlocks(held, transfer.hooks()), false, device, out)) return true;
    out.errors.push_back(device + ": no backup, nothing written");
    return false;
  }
  TransferHooks hooks;
  hooks.stop = [] { return platform::PendingTermination() != 0; };
  return what == ReadFirst::Nothing ||
         Completed(ReadBlocksUpTo(0, held, hooks), false, device, out);
}

void Write(const RadioJob& job, const std::string& device, JobProgress& progress,
           RadioOutcome& out) {
  if (!SerialLeft(job, device, out)) return;
  RadioMemory held{};
  if (!ReadBeforeWrite(WhatToReadFirst(job), device, progress, held, out)) return;
  std::optional<Image> image = ImageForRadio(job, held, device, out);
  if (!image) return;
  progress.Serial(out.serial);
  Transfer transfer(progress, JobPhase::Writing);
  if (!Completed(WriteBlocks(*image, transfer.hooks()), true, device, out)) return;
  out.result = "written";
  std::string serial = ", serial " + out.serial;
  if (!job.verify) {
    out.summary = device + ": written" + serial;
    return;
  }
  Verify(job, *image, device, progress, out);
  if (out.status != kDone) return;
  out.result = "verified";
  out.summary = device + ": written and verified" + serial;
}

void Run(const RadioJob& job, const std::string& device, JobProgress& progress,
         RadioOutcome& out) {
  switch (job.kind) {
    case JobKind::Read: {
      Transfer transfer(progress, JobPhase::Reading);
      if (!Completed(ReadBlocks(out.memory, transfer.hooks()), false, device, out)) return;
      out.result = "read";
      out.serial = SerialOfMemory(out.memory);
      return;
    }
    case JobKind::Write:
      Write(job, device, progress, out);
      return;
    case JobKind::Verify:
      Verify(job, job.image, device, progress, out);
      if (out.status != kDone) return;
      out.result = "verified";
      out.summary = device + ": the radio holds the file's set";
      return;
  }
}

}  // namespace

std::string_view PhaseName(JobPhase phase) {
  switch (phase) {
    case JobPhase::Reading: return "reading";
    case JobPhase::Writing: return "writing";
    case JobPhase::Verifying: return "verifying";
    case JobPhase::BackingUp: return "backing up";
  }
  return "";
}

RadioOutcome RunRadioJob(const RadioJob& job, const std::string& device, JobProgress& progress) {
  RadioOutcome out;
  std::int64_t start = platform::NowMs();
  Port_init(1, 9600, 0, 0, 3);
  modem.device = device;
  if (!Init_modem()) {
    out.status = kFailed;
    out.result = "port error";
    out.errors.push_back(modem.open_line);
  } else {
    Run(job, device, progress, out);
    Close_modem();
    if (!modem.close_line.empty()) {
      // A simulated radio whose memory could not be kept holds nothing of it.
      if (out.status == kDone) out.result = "not saved";
      out.status = kFailed;
      out.errors.push_back(modem.close_line);
      out.summary.clear();
    }
  }
  out.seconds = static_cast<double>(platform::NowMs() - start) / 1000.0;
  if (!out.summary.empty()) out.summary += " (" + Seconds(out.seconds) + ")";
  return out;
}

std::vector<std::string> Differences(const RadioMemory& radio, const RadioMemory& compared,
                                     const RadioMemory& wanted, unsigned count) {
  std::vector<std::string> lines;
  for (unsigned a = 0; a < count; ++a) {
    if (compared[a] == wanted[a]) continue;
    lines.push_back(Hex4(a) + " H (" + PlaceText(a) + "): radio " + platform::HexText(radio[a], 2) +
                    ", file " + platform::HexText(wanted[a], 2));
  }
  return lines;
}

}  // namespace kb::cli
