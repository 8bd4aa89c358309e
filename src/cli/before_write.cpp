/*
 * Decides whether a radio may be written and prepares the image it gets. RadioTakesTheSet judges
 * the first block, then ImageForRadio saves or names the backup and settles the serial number;
 * either can refuse, filling the shared RadioOutcome with a status, a short result and an error
 * line. Model bytes are turned into image entries before they are compared, so radio and file are
 * judged in the same form.
 */
#include "cli/before_write.h"

#include <array>
#include <cstdio>

#include "cli/backup.h"
#include "cli/messages.h"
#include "cli/serial_numbers.h"
#include "cli/set_file.h"
#include "model/image_layout.h"
#include "model/image_text.h"

namespace kb::cli {
namespace {

// Only records the refusal; the caller must still return false or nullopt to stop the write.
void Refuse(RadioOutcome& out, std::string result, std::string error) {
  out.status = kFailed;
  out.result = std::move(result);
  out.errors.push_back(std::move(error));
}

EepEntry ModelHeld(const RadioMemory& held) { return EntryText(EntryForm(kEepModel), held[kEepModel]); }

// "the radio holds a KB300U (UHF) set", "the radio's model byte 5Ah names
// neither band": a radio whose set is not of the file's band.
std::string OtherBand(const RadioMemory& held) {
  EepEntry radio = ModelHeld(held);
  if (radio == kModelVhf || radio == kModelUhf) return "the radio holds a " + BandName(radio) + " set";
  std::array<char, 4> byte{};
  std::snprintf(byte.data(), byte.size(), "%02X", held[kEepModel]);
  return "the radio's model byte " + std::string(byte.data()) + "h names neither band";
}

// "" when the radio may take the file's set: it holds a set of the same
// band, or none yet; else why not.
std::string BandRefusal(const RadioMemory& held, const Image& image, const std::string& file) {
  EepEntry radio = ModelHeld(held);
  if (radio == kNoModel || radio == image[kEepModel]) return "";
  return OtherBand(held) + "; " + file + " is a " + BandName(image[kEepModel]) + " set";
}

}  // namespace

// Any entry but the UHF one is named VHF, so OtherBand rules out unknown model bytes before it
// calls this.
std::string BandName(const EepEntry& model) {
  return model == kModelUhf ? "KB300U (UHF)" : "KB300V (VHF)";
}

bool ReadsFirstBlock(const RadioJob& job) {
  return !job.any_band || job.serial == SerialFrom::Radio;
}

// The band comes first, so a radio that fails both checks is refused for its band. --any-band
// lifts only that check: a radio that is to keep its number must still hold a valid one.
bool RadioTakesTheSet(const RadioJob& job, const RadioMemory& held, const std::string& device,
                      RadioOutcome& out) {
  if (!job.any_band) {
    if (std::string why = BandRefusal(held, job.image, job.file); !why.empty()) {
      Refuse(out, "wrong band", device + ": " + why + " (--any-band writes it anyway)");
      return false;
    }
  }
  if (job.serial == SerialFrom::Radio && !IsSerialNumber(SerialOfMemory(held))) {
    Refuse(out, "no serial number",
           device + ": the radio's serial number is not six digits; --serial NNNNNN gives one");
    return false;
  }
  return true;
}

std::string BandVerdict(const RadioJob& job, const RadioMemory& held) {
  EepEntry radio = ModelHeld(held);
  if (radio == kNoModel) return "the radio was never programmed";
  if (radio == job.image[kEepModel]) return "the radio holds a " + BandName(radio) + " set, as " + job.file;
  // Once RadioTakesTheSet has passed, this is reached only with --any-band, since the same
  // mismatch is refused without it.
  return OtherBand(held) + "; --any-band writes " + job.file + "'s " + BandName(job.image[kEepModel]) +
         " set";
}

std::optional<Image> ImageForRadio(const RadioJob& job, const RadioMemory& held,
                                   const std::string& device, RadioOutcome& out) {
  if (!job.backup_dir.empty() && job.dry_run) {
    out.backup = BackupName(job.backup_dir, held);
  } else if (!job.backup_dir.empty()) {
    Backup backup = SaveBackup(job.backup_dir, held);
    // A failed backup ends the write here, before a serial number is taken.
    if (!backup.error.empty()) {
      Refuse(out, "backup failed", device + ": no backup, nothing written: " + backup.error);
      return std::nullopt;
    }
    out.backup = backup.path;
  }
  switch (job.serial) {
    case SerialFrom::File: out.serial = SerialOfImage(job.image); break;
    case SerialFrom::Radio: out.serial = SerialOfMemory(held); break;
    case SerialFrom::Numbered: {
      // Taken last: a radio refused before its write takes no number.
      std::optional<long> number = job.take_number ? job.take_number() : job.number;
      // No value from take_number counts as an interruption; without that callback the job's own
      // number is used.
      if (!number) {
        Refuse(out, "interrupted", device + ": interrupted, nothing written");
        return std::nullopt;
      }
      if (*number > kLastSerial) {
        Refuse(out, "no serial number",
               device + ": no serial number left for this radio (--serial ends at " +
                   SerialText(kLastSerial) + ")");
        return std::nullopt;
      }
      out.serial = SerialText(*number);
      break;
    }
  }
  // With the file's own serial number the image goes out unchanged; otherwise the chosen number is
  // put into a copy.
  return job.serial == SerialFrom::File ? job.image : ImageWithSerial(job.image, out.serial);
}

}  // namespace kb::cli
