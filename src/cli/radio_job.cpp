#include "cli/radio_job.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/before_write.h"
#include "cli/messages.h"
#include "cli/set_file.h"
#include "files/rpd_file.h"
#include "link/framing.h"
#include "link/port.h"
#include "link/port_messages.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/text.h"

namespace kb::cli {
namespace {

constexpr unsigned kSerialBytes = 3;

// The serial number's six digits as the memory holds them, two in a byte.
std::string SerialDigits(const RadioMemory& memory) {
  std::string digits;
  for (unsigned a = kEepSerial; a < kEepSerial + kSerialBytes; ++a) {
    digits += platform::HexText(memory[a], 2);
  }
  return digits;
}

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
    hooks_ = Hooks();
    hooks_.done = [this](unsigned) { progress_.Block(++done_); };
  }
  // The command line's rules, stopped by an ending signal.
  static TransferHooks Hooks() {
    TransferHooks hooks;
    hooks.stop = [] { return platform::PendingTermination() != 0; };
    hooks.rules = LinkRules::CommandLine;
    return hooks;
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
  out.read_again += static_cast<int>(r.read_again.size());
  if (r.end == TransferEnd::Complete) return true;
  out.status = kFailed;
  std::string where = Hex4(r.at) + " H";
  switch (r.end) {
    case TransferEnd::NoAnswer:
      out.result = "no answer";
      out.errors.push_back(NoAnswerReason(device, link_check_seen) +
                           " (kb300prog check tests the bench)");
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
        out.errors.push_back(device + (r.never_same ? ": block " + where + " never read the same twice"
                                                    : ": read failed at address " + where));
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

// The blocks to read again where compared differs from wanted below count.
// Byte for byte, each block that holds a difference; set for set, each
// block of a channel record that differs and the header's, whose model
// decides how every record reads.
std::vector<unsigned> BlocksOfDifferences(const RadioMemory& compared, const RadioMemory& wanted,
                                          unsigned count, bool set_for_set) {
  constexpr unsigned kRecords = 16, kRecordSize = 8;
  std::vector<unsigned> blocks;
  auto add = [&](unsigned a) {
    if (a <= LastBlock() && std::find(blocks.begin(), blocks.end(), a) == blocks.end()) blocks.push_back(a);
  };
  for (unsigned a = 0; a < count; ++a) {
    if (compared[a] == wanted[a]) continue;
    if (!set_for_set) {
      add(a - a % protocol::kBlockSize);
      continue;
    }
    unsigned first = a < kRecords ? 0 : a - (a - kRecords) % kRecordSize;
    unsigned size = a < kRecords ? kRecords : kRecordSize;
    for (unsigned b = 0; b < kRecords; b += protocol::kBlockSize) add(b);
    for (unsigned b = first; b < first + size; b += protocol::kBlockSize) add(b);
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// Reads the blocks again into memory, so that what a poor line brought
// once is not taken for a difference; false, with the outcome filled, when
// one cannot be read.
bool ReadAgain(const std::vector<unsigned>& blocks, const std::vector<unsigned>& read_again,
               const std::string& device, RadioMemory& memory, RadioOutcome& out) {
  TransferResult r;
  for (unsigned a : blocks) {
    Block block{};
    ReadTally tally;
    BlockRead read = ReadBlockAgreed(a, block, tally);
    if (read != BlockRead::Agreed) {
      r.end = LineGone() ? TransferEnd::Disconnected : TransferEnd::Failed;
      r.at = a;
      r.never_same = read == BlockRead::NeverSame;
      return Completed(r, false, device, out);
    }
    for (unsigned i = 0; i < block.size(); ++i) memory[a + i] = block[i];
    if (std::find(read_again.begin(), read_again.end(), a) == read_again.end()) ++out.read_again;
  }
  return true;
}

// The differences found, counted, and the first of them (or all) kept;
// their number.
std::size_t KeepDifferences(const RadioJob& job, std::vector<AddressDifference> found,
                            RadioOutcome& out) {
  out.differing = found.size();
  if (!job.all_differences && found.size() > kShownDifferences) found.resize(kShownDifferences);
  out.differences = std::move(found);
  return *out.differing;
}

// Reads the radio and compares it with the image written, or for a verify
// with the file's. Where they differ the blocks are read again first.
void Verify(const RadioJob& job, const Image& written, const std::string& device,
            JobProgress& progress, RadioOutcome& out) {
  Transfer transfer(progress, JobPhase::Verifying);
  RadioMemory memory{};
  TransferResult read = ReadBlocks(memory, transfer.hooks());
  if (!Completed(read, false, device, out)) return;
  if (job.kind == JobKind::Verify) out.model = memory[kEepModel];
  // Every byte sent, as sent; for a verify the radio's set as the editor
  // would read and write it again, up to the file's last entry: bytes that
  // the set does not keep (the spacing flag of an empty channel, say) are
  // no difference.
  const bool writing = job.kind == JobKind::Write;
  Image wanted_image = written;
  if (!writing) {
    out.serial = SerialOfMemory(memory);
    if (job.serial == SerialFrom::Radio) wanted_image = ImageWithSerial(job.image, out.serial);
  }
  const RadioMemory wanted = MemoryOfImage(wanted_image);
  const unsigned count = writing ? LastBlock() + protocol::kBlockSize
                                 : static_cast<unsigned>(FileEntryCount());
  auto compared = [&] { return writing ? memory : MemoryOfImage(ImageOfRadio(memory)); };
  std::vector<unsigned> blocks = BlocksOfDifferences(compared(), wanted, count, !writing);
  if (!blocks.empty() && !ReadAgain(blocks, read.read_again, device, memory, out)) return;
  std::size_t n = KeepDifferences(job, Differences(memory, compared(), wanted, count, !writing), out);
  if (n == 0) return;
  out.status = kFailed;
  out.result = "differs";
  out.errors.push_back(device + ": the radio differs from the file at " + std::to_string(n) +
                       (n == 1 ? " address" : " addresses"));
}

// The radio's first block, for the checks before a write; false, with the
// outcome filled, when it could not be read.
bool ReadFirstBlock(const std::string& device, RadioMemory& held, RadioOutcome& out) {
  return Completed(ReadBlocksUpTo(0, held, Transfer::Hooks()), false, device, out);
}

// The whole radio, for its backup; false, with the outcome filled, when it
// could not be read.
bool ReadForBackup(const std::string& device, JobProgress& progress, RadioMemory& held,
                   RadioOutcome& out) {
  Transfer transfer(progress, JobPhase::BackingUp);
  if (Completed(ReadBlocks(held, transfer.hooks()), false, device, out)) return true;
  out.errors.push_back(device + ": no backup, nothing written");
  return false;
}

// What a write would do to the radio, told without writing: the whole
// radio read, the image it would get with its serial number and the
// backup's name, and the addresses where the write would change it (a
// change expected, unlike a verify's difference, so not read again).
void DryRun(const RadioJob& job, const std::string& device, JobProgress& progress,
            RadioMemory& held, RadioOutcome& out) {
  Transfer transfer(progress, JobPhase::Reading);
  if (!Completed(ReadBlocks(held, transfer.hooks()), false, device, out)) return;
  std::optional<Image> image = ImageForRadio(job, held, device, out);
  if (!image) return;
  std::size_t n = KeepDifferences(
      job, Differences(held, held, MemoryOfImage(*image), LastBlock() + protocol::kBlockSize), out);
  out.result = "would write";
  out.summary = device + ": would be written (" + BandVerdict(job, held) + "), serial " + out.serial +
                ", " + std::to_string(n) + (n == 1 ? " address" : " addresses") + " would change";
  if (!out.backup.empty()) out.summary += ", backup " + out.backup;
}

void Write(const RadioJob& job, const std::string& device, JobProgress& progress,
           RadioOutcome& out) {
  RadioMemory held{};
  if (ReadsFirstBlock(job) || job.dry_run) {
    if (!ReadFirstBlock(device, held, out)) return;
    out.model = held[kEepModel];
  }
  if (!RadioTakesTheSet(job, held, device, out)) return;
  if (job.dry_run) return DryRun(job, device, progress, held, out);
  if (!job.backup_dir.empty()) {
    if (!ReadForBackup(device, progress, held, out)) return;
    out.model = held[kEepModel];
  }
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
      out.model = out.memory[kEepModel];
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
  if (!out.summary.empty()) out.summary += ReadAgainText(out.read_again) + " (" + Seconds(out.seconds) + ")";
  return out;
}

std::string ReadAgainText(int blocks) {
  if (blocks == 0) return "";
  return ", " + std::to_string(blocks) + (blocks == 1 ? " block" : " blocks") + " read again";
}

std::string PlaceOfDifference(const AddressDifference& d) {
  return d.serial ? "serial number" : PlaceText(d.address);
}

std::string DifferenceText(const AddressDifference& d) {
  if (d.serial)
    return "serial number: radio " + d.radio + ", file " + d.file + " (--serial keep compares the rest)";
  return Hex4(d.address) + " H (" + PlaceText(d.address) + "): radio " + d.radio + ", file " + d.file;
}

std::vector<AddressDifference> Differences(const RadioMemory& radio, const RadioMemory& compared,
                                           const RadioMemory& wanted, unsigned count,
                                           bool serial_as_one) {
  std::vector<AddressDifference> found;
  for (unsigned a = 0; a < count; ++a) {
    if (compared[a] == wanted[a]) continue;
    if (serial_as_one && a >= kEepSerial && a < kEepSerial + kSerialBytes) {
      found.push_back({kEepSerial, true, SerialDigits(radio), SerialDigits(wanted)});
      a = kEepSerial + kSerialBytes - 1;
      continue;
    }
    found.push_back({a, false, platform::HexText(radio[a], 2), platform::HexText(wanted[a], 2)});
  }
  return found;
}

}  // namespace kb::cli
