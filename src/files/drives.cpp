/*
 * Keeps the table of DOS drives, each a host directory with its own current directory, and
 * translates paths both ways. The table fills itself on first use through EnsureDrives.
 * ResolveDosPath walks a DOS text name by name, matching each against the host, and both DosChDir
 * and SearchCurDir build on it; DosPathOfHost does the reverse. SetDisk probes a drive before
 * making it current, passing a failure through iscritical, which it clears before returning.
 */
#include "files/drives.h"

#include <algorithm>

#include "files/dos_names.h"
#include "platform/host_fs.h"
#include "platform/options.h"

namespace kb {
namespace {

constexpr int kNotReady = 2;
constexpr unsigned char kFloppyType = 4;  // the CMOS code of a 1.44 MB drive

void EnsureDrives() {
  if (!drives.built) InitDrives();
}

bool Exists(int drive) {
  return drive >= 0 && drive < kDriveCount && !drives.root[static_cast<std::size_t>(drive)].empty();
}

std::string HostJoin(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string DosText(int drive, const std::vector<std::string>& parts) {
  std::string text{static_cast<char>('A' + drive), ':', '\\'};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += parts[i];
  }
  return text;
}

std::string HostDir(int drive, const std::vector<std::string>& parts) {
  std::string path = drives.root[static_cast<std::size_t>(drive)];
  for (const auto& p : parts) path = HostJoin(path, p);
  return path;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The host name in dir that a DOS name stands for: the name itself when it
// exists, else the closest (differing only in case before one shown with
// stand-ins), the first in name order among equals.
std::optional<std::string> MatchName(const std::string& dir, const std::string& name) {
  // An exact name is taken without listing the directory, so it wins over names that differ in
  // case.
  if (platform::KindOf(HostJoin(dir, name)) != platform::PathKind::Missing) return name;
  auto names = platform::ListNames(dir);
  if (!names) return std::nullopt;
  std::optional<std::string> best;
  int best_rank = 0;
  for (const auto& n : *names) {
    int rank = NameMatch(name, n);
    // A lower rank is closer. Among equal ranks the smaller name wins, so the result does not
    // depend on the order in which the host lists the directory.
    if (rank != 0 && (!best || rank < best_rank || (rank == best_rank && n < *best))) {
      best = n;
      best_rank = rank;
    }
  }
  return best;
}

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  std::string cur;
  // Leading, doubled and trailing separators give empty names, which the callers skip: "\WORK\"
  // yields "", "WORK" and "".
  for (char c : text) {
    if (c == '\\' || c == '/') {
      names.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  names.push_back(cur);
  return names;
}

std::string NormalRoot(std::string dir) {
  // An empty root means that the drive does not exist, so it must not be joined to the start
  // directory.
  if (dir.empty()) return dir;
  if (dir.front() != '/') dir = HostJoin(platform::StartDirectory(), dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

void InitDrives() {
  drives.root = {};
  drives.cwd = {};
  // Must be set before the first MapDrive, which calls EnsureDrives and would otherwise start
  // InitDrives again without end.
  drives.built = true;
  MapDrive('C', platform::StartDirectory());
  MapDrive('D', platform::HomeDirectory());
  MapDrive('E', "/");
  // Comes after the defaults so that a setting for C, D or E replaces them.
  for (const auto& [letter, dir] : platform::Settings().drives) MapDrive(letter, dir);
  drives.current = 2;
  // If the settings removed C:, the lowest letter that has a drive becomes current.
  for (int d = 0; !Exists(drives.current) && d < kDriveCount; ++d) drives.current = d;
}

void MapDrive(char letter, const std::string& host_dir) {
  EnsureDrives();
  int d = Upper(letter) - 'A';
  if (d < 0 || d >= kDriveCount) return;
  drives.root[static_cast<std::size_t>(d)] = NormalRoot(host_dir);
  // The old directory names belonged below the former root and may not exist below the new one.
  drives.cwd[static_cast<std::size_t>(d)].clear();
}

void DriveCheck(int errval) { drives.iscritical = static_cast<std::int16_t>(errval); }

int SetDisk(int disk) {
  EnsureDrives();
  drives.iscritical = 0;
  // A drive with no root is not probed, so it raises no error here and SetDrive then ignores it.
  if (Exists(disk) && !platform::DirectoryUsable(drives.root[static_cast<std::size_t>(disk)]))
    DriveCheck(kNotReady);
  if (drives.iscritical != 0) {
    // The cast to 16 bits makes the value negative: error 2 gives 8002h, which is -32766.
    auto result = static_cast<std::int16_t>(0x8000 | drives.iscritical);
    drives.iscritical = 0;
    return result;
  }
  SetDrive(disk);
  int last = 0;
  // The result counts up to the highest letter in use, gaps included: with C:, D: and E: alone it
  // is 5.
  for (int d = 0; d < kDriveCount; ++d)
    if (Exists(d)) last = d + 1;
  return last;
}

// A result that is not negative is not enough, because SetDisk also gives one for a letter without
// a drive; comparing with GetDrive catches that.
bool SelectDisk(int disk) { return SetDisk(disk) >= 0 && GetDrive() == disk; }

int GetDrive() {
  EnsureDrives();
  return drives.current;
}

void SetDrive(int no) {
  EnsureDrives();
  if (Exists(no)) drives.current = no;
}

unsigned char GetADriveInfo() {
  EnsureDrives();
  return Exists(0) ? kFloppyType : 0;
}

unsigned char GetBDriveInfo() {
  EnsureDrives();
  return Exists(1) ? kFloppyType : 0;
}

std::string GetCurDirText() { return GetDriveDirText(GetDrive()); }

std::string GetDriveDirText(int drive) {
  EnsureDrives();
  if (!Exists(drive)) return {};
  return DosText(drive, drives.cwd[static_cast<std::size_t>(drive)]);
}

std::optional<HostPath> ResolveDosPath(std::string_view text) {
  EnsureDrives();
  HostPath out;
  out.drive = drives.current;
  if (text.size() >= 2 && text[1] == ':') {
    // A character that is not a letter gives a number outside the table, which Exists turns down.
    out.drive = Upper(text[0]) - 'A';
    text.remove_prefix(2);
  }
  if (!Exists(out.drive)) return std::nullopt;
  const auto drive = static_cast<std::size_t>(out.drive);
  if (!platform::DirectoryUsable(drives.root[drive])) {
    DriveCheck(kNotReady);
    return std::nullopt;
  }
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  bool absolute = !text.empty() && (text.front() == '\\' || text.front() == '/');
  // A text without a leading separator starts at the current directory of the drive it names, so
  // "D:WORK" goes on from where D: stands, even when C: is current.
  if (!absolute) out.parts = drives.cwd[drive];
  out.exists = true;
  out.is_dir = true;
  for (const auto& name : SplitNames(text)) {
    if (name.empty() || name == ".") continue;
    if (!out.is_dir) return std::nullopt;  // a name below a file, or below a missing name
    if (name == "..") {
      // At the root there is nothing to remove, so ".." stays there.
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    auto found = MatchName(HostDir(out.drive, out.parts), name);
    // A name that was not found is kept as typed, with exists and is_dir false. As the last name
    // this describes a file yet to be made; a further name makes the check above return nullopt.
    out.parts.push_back(found.value_or(name));
    auto kind = found ? platform::KindOf(HostDir(out.drive, out.parts)) : platform::PathKind::Missing;
    out.exists = kind != platform::PathKind::Missing;
    out.is_dir = kind == platform::PathKind::Directory;
  }
  out.host = HostDir(out.drive, out.parts);
  out.dos = DosText(out.drive, out.parts);
  return out;
}

std::optional<std::string> DosPathOfHost(std::string_view host_path) {
  EnsureDrives();
  std::vector<std::string> names;
  for (const auto& name : SplitNames(host_path)) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  int best = -1;
  std::size_t best_depth = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!Exists(d)) continue;
    std::vector<std::string> root;
    for (const auto& name : SplitNames(drives.root[static_cast<std::size_t>(d)]))
      if (!name.empty()) root.push_back(name);
    bool holds = root.size() <= names.size() && std::equal(root.begin(), root.end(), names.begin());
    // The deepest root wins, and the lower letter among equals. With C: at /srv/radio and E: at /,
    // the path /srv/radio/a1.rpd fits both, but C: has depth 2 against 0 and gives "C:\a1.rpd".
    // The test for best < 0 lets a root of depth 0 be taken at all.
    if (holds && (best < 0 || root.size() > best_depth)) {
      best = d;
      best_depth = root.size();
    }
  }
  if (best < 0) return std::nullopt;
  return DosText(best, std::vector<std::string>(names.begin() + static_cast<long>(best_depth), names.end()));
}

bool SearchCurDir(const std::function<void(std::string_view name, unsigned char attrib)>& visit) {
  auto dir = ResolveDosPath(".");
  // Nothing is handed on for a directory that went away.
  if (!dir || !platform::DirectoryUsable(dir->host)) return false;
  // At a drive's root parts is empty and neither entry is reported, since there is no directory
  // above.
  if (!dir->parts.empty()) {
    visit(".", kAttrDirectory);
    visit("..", kAttrDirectory);
  }
  return platform::ListDirectory(dir->host, [&visit](std::string_view name, bool is_dir) {
    unsigned char attrib = is_dir ? kAttrDirectory : 0;
    if (name.front() == '.') attrib |= kAttrHidden;
    visit(name, attrib);
  });
}

int DosChDir(std::string_view text) {
  auto path = ResolveDosPath(text);
  if (!path || !path->is_dir || !platform::DirectoryUsable(path->host)) return -1;
  // Stored after the checks, so a failed change leaves the old directory in place. The parts are
  // the names as found on the host, not as typed.
  drives.cwd[static_cast<std::size_t>(path->drive)] = path->parts;
  return 0;
}

}  // namespace kb
