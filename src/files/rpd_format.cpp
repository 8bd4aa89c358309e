/*
 * Turns the image into the text of a programming file and back, and judges what was read. For
 * reading, ReaderForSet fixes the number of entries, ReadProgramFileAt passes the file block by
 * block to FeedProgramFile, and CheckProgramFile gives the verdict. All progress is kept in the
 * reader, so an entry may be split between two blocks. TakeEntries checks nothing itself and must
 * follow a check that returned Ok.
 */
#include "files/rpd_file.h"

#include <algorithm>

#include "model/image_layout.h"
#include "model/image_text.h"
#include "platform/host_fs.h"
#include "platform/text.h"

namespace kb {
namespace {

constexpr std::size_t kHeaderChars = 29;  // the header text and the character after it
constexpr int kEntriesPerLine = 16;
constexpr char kCtrlZ = 0x1A;

// One character of DOS text after CRs are dropped; false when no more is wanted.
bool TakeChar(ProgramFileReader& r, char c) {
  // With CRs dropped, the line feed after the 28 header characters is the 29th, so entry 0 begins
  // right behind it.
  if (r.header.size() < kHeaderChars) {
    r.header += c;
    return true;
  }
  if (c == '\n') return true;
  // Stops before the first entry when wanted is 0; otherwise the test after an entry's second
  // character ends the reading.
  if (r.count >= r.wanted) return false;
  if (r.taken < 2) {
    r.entries[static_cast<std::size_t>(r.count)][static_cast<std::size_t>(r.taken)] = c;
    if (++r.taken < 2) return true;
    // The last entry is complete without its separator, so a file that ends right after it is
    // accepted.
    if (++r.count >= r.wanted) return false;
    return true;
  }
  r.taken = 0;  // the separator
  return true;
}

std::string_view FormText(Encoding form) {
  switch (form) {
    case Encoding::Hex: return "two hex digits";
    case Encoding::Decimal: return "two decimal digits";
    case Encoding::Nibble: break;
  }
  return "two digits (0 to 9, : to ? or _)";
}

}  // namespace

// The clamp keeps loops over the entries within the image array; 10 channels give 97 entries.
int FileEntryCount(const ProgramData& set) { return std::clamp(8 * set.MaxChNo + 17, 0, kImageSize); }

std::string FormatProgramFile(const ProgramData& set) {
  const int n = FileEntryCount(set);
  std::string out;
  // For 809 entries this is 28 + 2 + 2427 + 50 x 2 = 2557, the exact size.
  out.reserve(kFileHeader.size() + 2 + static_cast<std::size_t>(n) * 3 + n / kEntriesPerLine * 2);
  out += kFileHeader;
  out += "\r\n";
  for (int k = 0; k < n; ++k) {
    const EepEntry& e = set.eepdata[static_cast<std::size_t>(k)];
    out += e[0];
    out += e[1];
    out += ' ';
    if ((k + 1) % kEntriesPerLine == 0) out += "\r\n";
  }
  return out;
}

bool FeedProgramFile(ProgramFileReader& reader, std::string_view bytes) {
  if (reader.ended) return false;
  // wanted is an open field, and a value above kImageSize would let TakeChar write past the
  // entries array.
  reader.wanted = std::clamp(reader.wanted, 0, kImageSize);
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == kCtrlZ || !TakeChar(reader, c)) {
      reader.ended = true;
      return false;
    }
  }
  return true;
}

ProgramFileReader ReaderForSet(const ProgramData& set) {
  ProgramFileReader reader;
  reader.wanted = FileEntryCount(set);
  return reader;
}

bool ReadProgramFileAt(const std::string& path, ProgramFileReader& reader, int* error) {
  return platform::ReadFileBlocks(
      path, [&](std::string_view block) { return FeedProgramFile(reader, block); }, error);
}

void TakeEntries(const ProgramFileReader& reader, Image& image) {
  // Entries of the image from count on keep their values.
  std::copy_n(reader.entries.begin(), reader.count, image.begin());
}

std::string ProgramFileFault(const ProgramFileReader& reader) {
  switch (CheckProgramFile(reader)) {
    case FileCheck::BadHeader: return "not a programming file";
    case FileCheck::TooShort: return "the programming file ends early";
    case FileCheck::Ok: break;
  }
  std::string first;
  int more = 0;
  for (int k = 0; k < reader.count; ++k) {
    const auto addr = static_cast<unsigned>(k);
    const EepEntry& e = reader.entries[addr];
    if (EntryWellFormed(EntryForm(addr), e)) continue;
    // Only the first malformed entry is described; later ones are just counted, so three give its
    // text and "; 2 more entries are malformed".
    if (!first.empty()) {
      ++more;
      continue;
    }
    first = "entry " + platform::HexText(addr, 4) + " H (" + PlaceText(addr) + "): \"" +
            std::string(e.begin(), e.end()) + "\" is not " + std::string(FormText(EntryForm(addr)));
  }
  if (more == 1) return first + "; 1 more entry is malformed";
  if (more > 1) return first + "; " + std::to_string(more) + " more entries are malformed";
  return first;
}

FileCheck CheckProgramFile(const ProgramFileReader& reader) {
  // The header is judged first, so an empty file is BadHeader, not TooShort.
  if (reader.header.size() < kFileHeader.size() ||
      std::string_view(reader.header).substr(0, kFileHeader.size()) != kFileHeader)
    return FileCheck::BadHeader;
  if (reader.count < reader.wanted) return FileCheck::TooShort;
  return FileCheck::Ok;
}

}  // namespace kb
