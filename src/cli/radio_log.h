// The log of a series of radios (--log FILE): one CSV row appended per
// radio, with a header row when the file is new. A file that starts with
// another header is never appended to: the rows go to NAME-2.csv beside it
// (or the first further number whose file is new or has this header).
//
//   time,port,file,result,stopped_at,seconds,serial,backup,read_again
//   2026-12-23T22:48:12+01:00,/dev/ttyUSB0,fleet.rpd,verified,,8.6,000123,,0
//
// serial: the number written (or the radio's, for verify); backup: the
// file the radio was saved in before the write; read_again: the blocks a
// poor line had read again.
#pragma once

#include <string>

#include "cli/radio_job.h"

namespace kb::cli {

class RadioLog {
 public:
  // No log when path is empty.
  explicit RadioLog(std::string path) : path_(std::move(path)) {}
  // Chooses the file (saying so when it is not the one asked for) and makes
  // sure it can be written before any radio: kDone, or kFileError with the
  // reason said.
  int Open();
  // One row; kDone, or kFileError with the reason said.
  int Append(const std::string& started, const std::string& device, const std::string& file,
             const RadioOutcome& outcome);

 private:
  int Write(const std::string& rows);
  std::string path_;
};

}  // namespace kb::cli
