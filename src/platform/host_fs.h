// The host file system, as the drive layer and the programming files use it:
// the directories the drives start from, directory listings, whole-file
// reads and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::platform {

// The directory the program was started in (the program never changes its
// process directory, so this stays the same for the whole run).
std::string StartDirectory();
// The user's home directory ($HOME, else the password entry), "/" without one.
std::string HomeDirectory();

// The services below fail with an errno value, or with this one: the path
// names something else than a regular file (a device, a FIFO) where only a
// file will do. ErrorText says "not a regular file".
inline constexpr int kNotRegularFile = -1;
// A held file's path names another file now, or one of another size
// (HeldFile below). ErrorText says "changed since it was opened".
inline constexpr int kNotTheHeldFile = -2;

enum class PathKind { Missing, File, Directory, Other };
PathKind KindOf(const std::string& path);
// The path itself is a symbolic link (whatever it names, if anything).
bool IsSymbolicLink(const std::string& path);

// Makes the directory at path and every parent of it that is missing
// (mode 0777 less the umask). Returns 0, with created telling whether any
// was made, or the errno value of the step that failed (ENOTDIR for
// something else than a directory in the way).
int MakeDirectories(const std::string& path, bool& created);

// A directory that exists and can be listed.
bool DirectoryUsable(const std::string& path);

// Hands visit the entries of a directory in the file system's order,
// without "." and "..": each name, and whether it is a directory (a symbolic
// link counts as what it names). The type comes from the directory entry
// where the file system gives it, so that a large directory costs no look at
// each entry. False when the directory cannot be listed.
bool ListDirectory(const std::string& path,
                   const std::function<void(std::string_view name, bool is_dir)>& visit);
// Only the names, in the same order: no look at each entry.
std::optional<std::vector<std::string>> ListNames(const std::string& path);

// Hands the file's bytes to sink in blocks, in order, until the end or until
// sink returns false. False when the file cannot be opened or a read fails;
// error, when given, then receives the errno value (EISDIR for a directory,
// kNotRegularFile for anything else that is not a regular file).
bool ReadFileBlocks(const std::string& path,
                    const std::function<bool(std::string_view)>& sink, int* error = nullptr);

// Appends bytes to the file, created when missing; first_line goes in
// before them when the file is empty. Returns 0 or the errno value
// (kNotRegularFile for a device or a FIFO, never waited on).
int AppendToFile(const std::string& path, std::string_view bytes,
                 std::string_view first_line = {});

// Replaces the file at path with bytes, or creates it (a symbolic link is
// written through, to the file it names): a temporary file beside it takes
// the bytes (every write checked), is flushed to the disk
// when flush is set, closed (checked) and renamed over path. On any failure
// the temporary file is removed and an existing file is left as it was.
// Returns 0 or the errno value of the step that failed.
int WriteFileAtomic(const std::string& path, std::string_view bytes, bool flush);

// 0 when WriteFileAtomic would find the file at path one it may replace (or
// create) and its directory one that takes the temporary file; else the
// errno value (or kNotRegularFile) it would fail with. Known before the work
// whose result it is to hold.
int CheckFileWritable(const std::string& path);

// Both paths name one existing file (the same device and inode, through
// links of either kind).
bool SameFile(const std::string& a, const std::string& b);


// A regular file held open and locked (flock) for this program alone while
// it works on it, as a serial port is: a second program, or a second hold
// here through another name, is refused with EBUSY. The lock passes to a
// child process started after, with the descriptor. Released when the
// object goes.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  friend int HoldFile(const std::string& path, HeldFile& held);
  friend int ReadHeldFile(const HeldFile& held, std::string& bytes, std::size_t most);
  friend int ReplaceHeldFile(HeldFile& held, const std::string& path, std::string_view bytes);
  int fd_ = -1;
};

// Opens the file at path (through links) and locks it into held. Returns 0
// or the errno value: EBUSY when another holds it, EISDIR, kNotRegularFile
// (a device or a FIFO, never waited on).
int HoldFile(const std::string& path, HeldFile& held);
// The held file's bytes from its start, at most most of them; 0 or the
// errno value.
int ReadHeldFile(const HeldFile& held, std::string& bytes, std::size_t most);
// Replaces the held file with bytes as WriteFileAtomic does (path through
// its links), and only it: when path names another file now, or one whose
// size is not that of bytes, whatever is there is left as it is
// (kNotTheHeldFile). The lock goes along to the new file, which is then the
// one held. Returns 0 or the errno value of the step that failed.
int ReplaceHeldFile(HeldFile& held, const std::string& path, std::string_view bytes);

// Creates the file at path with bytes, flushed to the disk; never replaces
// anything (EEXIST when path exists, a symbolic link included). A file left
// part-written by a failure or an ending signal is removed. Returns 0 or the
// errno value of the step that failed.
int WriteNewFile(const std::string& path, std::string_view bytes);

// The system calls WriteFileAtomic and WriteNewFile make, in one table so
// that a test can stand in for any of them and fail a step as the system
// would (errno set, -1 returned). Program-load values: the system's own.
struct FileWriteCalls {
  int (*create)(const char* path);  // a new file, write-only, never through a link
  long (*write)(int fd, const void* bytes, std::size_t count);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
FileWriteCalls SystemWriteCalls();
FileWriteCalls& WriteCalls();

}  // namespace kb::platform
