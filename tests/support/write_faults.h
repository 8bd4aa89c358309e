// Failures that tests ask of the platform's whole-file write, each as the
// system would report it, through the platform's table of write calls.
#pragma once

namespace kb::test {

struct WriteFaults {
  bool deny_create = false;    // the temporary file cannot be made (EACCES)
  long fail_after_bytes = -1;  // a write fails (ENOSPC) once this many bytes are written
  bool fail_sync = false;      // fsync fails (EIO)
  bool fail_close = false;     // close fails (EIO), the descriptor closed all the same
  bool fail_rename = false;    // rename fails (EXDEV)
  void (*during_write)() = nullptr;  // runs inside each write, before it is made: holds it
};

// The faults in force. Assigning to it takes effect at once; ResetAll puts
// the system's own calls back.
WriteFaults& Faults();
// Installs the write calls that obey Faults(), with no faults set.
void InstallWriteFaults();

}  // namespace kb::test
