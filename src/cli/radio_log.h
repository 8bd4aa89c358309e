// The log of a series of radios (--log FILE), the shop's record of what
// went where: one CSV row appended per radio, with a header row when the
// file is new. A file that starts with another header is never appended
// to: the rows go to NAME-2.csv beside it (or the first further number
// whose file is new or has this header).
//
//   time,port,file,result,stopped_at,seconds,serial,backup,read_again,by_path,sha256,version,user,host
//   2026-12-23T22:48:12+01:00,/dev/ttyUSB0,fleet.rpd,verified,,8.6,000123,,0,
//   /dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0,9f86d08...,1.31,ann,bench1
//
// serial: the number written (or the radio's, for verify); backup: the
// file the radio was saved in before the write; read_again: the blocks a
// poor line had read again; by_path: the port's name under
// /dev/serial/by-path/ (the USB socket), where it has one; sha256: the
// programming file's, as it was read.
#pragma once

#include <string>

#include "cli/radio_job.h"
#include "cli/radio_place.h"

namespace kb::cli {

// What every row of a run names beside its radio.
struct RunFacts {
  std::string sha256;  // of the programming file, as it was read
  std::string version;  // this program's
  std::string user, host;
};
// This run's facts: the version, the user and the host, with the file's digest.
RunFacts ThisRun(std::string sha256);

class RadioLog {
 public:
  // No log when path is empty.
  explicit RadioLog(std::string path, RunFacts facts = {})
      : path_(std::move(path)), facts_(std::move(facts)) {}
  // Chooses the file (saying so when it is not the one asked for) and makes
  // sure it can be written before any radio: kDone, or kFileError with the
  // reason said.
  int Open();
  // One row; kDone, or kFileError with the reason said.
  int Append(const std::string& started, const RadioPlace& place, const RadioOutcome& outcome);

 private:
  int Write(const std::string& rows);
  std::string path_;
  RunFacts facts_;
};

}  // namespace kb::cli
