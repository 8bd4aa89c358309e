// Drives: letters mapped to host directories, the current drive and a
// current directory for each drive, and DOS path texts resolved to host paths.
//
// Drive numbers are 0 for A:, 1 for B:, 2 for C: and so on. By default C: is
// the directory the program was started in, D: the home directory and E: the
// root directory; --drive X=DIR sets or adds one. A mapped directory that is
// missing or cannot be listed is a drive that is not ready.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

constexpr int kDriveCount = 26;

struct DriveTable {
  std::array<std::string, kDriveCount> root{};  // host directory; empty: no such drive
  // The current directory of each drive below its root, as host names.
  std::array<std::vector<std::string>, kDriveCount> cwd{};
  int current = 2;
  bool built = false;  // filled from the settings on first use
  // The code of the last critical error DriveCheck recorded; 0 = none.
  std::int16_t iscritical = 0;
};
inline DriveTable drives;

// The default drives, then those of --drive; every drive at its root, C:
// current.
void InitDrives();
// Maps a drive letter to a host directory ("" removes the drive); the drive's
// current directory becomes its root.
void MapDrive(char letter, const std::string& host_dir);

// Records a critical error (2: drive not ready); the disk operation that met
// it then fails without any prompt.
void DriveCheck(int errval);
// Probes the drive and makes it current. Negative (8000h OR the error code)
// when it is not ready; otherwise the number of logical drives.
int SetDisk(int disk);
int GetDrive();
// SetDisk as the dialogs use it: true when the drive passed the probe and is
// now current. A letter that no drive has fails too (SetDisk passes it by
// and leaves the current drive as it was).
bool SelectDisk(int disk);
// Makes the drive current when it exists; otherwise nothing changes.
void SetDrive(int no);
// Types of the floppy drives A: and B:, 0 when not installed (not mapped).
unsigned char GetADriveInfo();
unsigned char GetBDriveInfo();

// The current directory of the current drive as a DOS text ("C:\", "C:\WORK").
std::string GetCurDirText();
// The same for any drive; empty when there is no such drive.
std::string GetDriveDirText(int drive);

// A DOS path text (host text: see files/dos_names.h) resolved on the host.
// Each name is matched in its directory exactly first, then without regard
// to case, then with stand-ins for what the screen cannot show; the last name
// need not exist (a file about to be made). ".." never leaves the drive's
// root.
struct HostPath {
  int drive = 0;
  std::vector<std::string> parts;  // below the drive's root, as found on the host
  std::string host;                // the host path
  std::string dos;                 // the DOS text with the names as found
  bool exists = false;
  bool is_dir = false;
};
// nullopt when the drive does not exist or is not ready (DriveCheck is told),
// or when a directory on the way is missing.
std::optional<HostPath> ResolveDosPath(std::string_view text);

// The DOS path of an absolute host path, on the drive whose root holds it
// most closely (C:\RADIO\a1.rpd); nullopt when no drive holds it.
std::optional<std::string> DosPathOfHost(std::string_view host_path);

// A directory search of the current directory of the current drive: visit
// gets each entry's name with the attribute byte DOS reports (10h a
// directory, plus 02h, hidden, for a name that starts with a dot), in the
// file system's order, "." and ".." first below a drive's root. False when
// the directory cannot be listed.
constexpr unsigned char kAttrHidden = 0x02, kAttrDirectory = 0x10;
bool SearchCurDir(const std::function<void(std::string_view name, unsigned char attrib)>& visit);

// Makes the directory named by a DOS path text the current directory of its
// drive (the current drive stays). 0 on success, -1 when there is no such
// directory or it cannot be listed.
int DosChDir(std::string_view text);

}  // namespace kb
