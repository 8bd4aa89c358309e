// One radio on one port: read it, write it (and read it back), or compare
// it with a set, through the link's own read and write loops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/blocks.h"
#include "model/program_data.h"

namespace kb::cli {

enum class JobPhase { Reading, Writing, Verifying, BackingUp };
std::string_view PhaseName(JobPhase phase);

// What a job tells as it goes: the progress board, or the pipe to the
// process that draws it.
class JobProgress {
 public:
  virtual ~JobProgress() = default;
  virtual void Phase(JobPhase phase) = 0;
  virtual void Block(int done) = 0;  // blocks finished in the phase, 1 to BlockCount()
  virtual void Serial(const std::string& serial) = 0;  // the serial number being written
};

enum class JobKind { Read, Write, Verify };

// Where the serial number of a write comes from: the file, the radio
// itself, or a number for each radio. A verify with the radio's own number
// compares everything but the serial number.
enum class SerialFrom { File, Radio, Numbered };

struct RadioJob {
  JobKind kind = JobKind::Read;
  // A write reads the radio back and compares every byte sent; verify
  // compares the radio's set with the image's.
  bool verify = true;
  Image image{};       // write, verify: the image of the set the radio should hold
  std::string file;    // the programming file as named, for messages
  bool any_band = false;  // write: also into a radio that holds the other band's set
  SerialFrom serial = SerialFrom::File;
  // SerialFrom::Numbered: the number of a radio on its own, or of the
  // fleet's first radio.
  long number = 0;
  // SerialFrom::Numbered in a fleet: hands this radio its number (past the
  // last one when none is left), asked only once nothing before the write
  // has refused the radio; nullopt when the run is ending. Empty: number.
  std::function<std::optional<long>()> take_number;
  std::string backup_dir;  // write: the radio is read and saved there first; "" none
  bool all_differences = false;  // every difference listed, not the first ones only
  // write: the radio read as the write would read it (the whole of it, for
  // the differences), and what the write would do said, but nothing sent
  // that changes it and no backup saved.
  bool dry_run = false;
};

// An address where the radio differs from what it should hold, with the
// radio's byte and the file's in hex; or the serial number's addresses as
// one, with its digits on both sides.
struct AddressDifference {
  unsigned address = 0;
  bool serial = false;
  std::string radio, file;
  bool operator==(const AddressDifference&) const = default;
};
// Where the address is: "channel 35, receive frequency", "serial number".
std::string PlaceOfDifference(const AddressDifference& d);
// "0123 H (channel 35, receive frequency): radio 45, file 46", or
// "serial number: radio 100001, file 000000 (--serial keep compares the
// rest)".
std::string DifferenceText(const AddressDifference& d);

struct RadioOutcome {
  int status = 0;                     // kDone or kFailed
  std::string result;                 // for the log: verified, written, read, no answer, ...
  std::optional<unsigned> at;         // the block where it stopped
  double seconds = 0;
  std::vector<std::string> errors;       // messages, each a line for standard error
  // The addresses where the radio differs (after a write or for a verify)
  // or where a dry run would change it: the first 20, or every one with
  // all_differences; differing counts them all. No count when nothing was
  // compared.
  std::vector<AddressDifference> differences;
  std::optional<std::size_t> differing;
  // The radio's model byte as first read, before anything was written: the
  // band of the set it held. None when the job read nothing of it.
  std::optional<std::uint8_t> model;
  std::string summary;                // the line said when all went well
  RadioMemory memory{};               // read: the radio's memory
  std::string serial;                 // the serial number written, or the radio's
  std::string backup;                 // write: the file the radio was saved in first
  // Blocks that a poor line had read more than twice, or read again where
  // they seemed to differ; each read of the job counts its own.
  int read_again = 0;
};

// ", 3 blocks read again" for the result line; "" for none.
std::string ReadAgainText(int blocks);

// Opens device, runs the job and closes the port, whatever happens. An ending signal stops it before the
// next block.
RadioOutcome RunRadioJob(const RadioJob& job, const std::string& device, JobProgress& progress);

// The addresses from 0 to count - 1 where compared (the radio's memory, or
// what stands for it) differs from wanted, with the radio's byte. With
// serial_as_one the serial number's addresses are one difference.
std::vector<AddressDifference> Differences(const RadioMemory& radio, const RadioMemory& compared,
                                           const RadioMemory& wanted, unsigned count,
                                           bool serial_as_one = false);

}  // namespace kb::cli
