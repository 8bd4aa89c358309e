// Programming files (.RPD): the radio image as DOS text, its writer and its
// reader.
//
// Layout: the header line "PC Programmer Data For Radio" CR LF, then the
// image entries from entry 0 on, each as its two characters and a space, a
// CR LF after every 16th; the last line has no line end. With 99 channels
// that is 809 entries and 2557 bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/program_data.h"

namespace kb {

constexpr std::string_view kFileHeader = "PC Programmer Data For Radio";

// The number of image entries a file of the set holds: 8 x MaxChNo + 17.
int FileEntryCount(const ProgramData& set = data);

// The bytes of the file for the entries 0 .. FileEntryCount() - 1 of the
// set's eepdata.
std::string FormatProgramFile(const ProgramData& set = data);

// Reads a file as DOS text, block by block: every CR is dropped, Ctrl-Z ends
// the text. The first 29 characters are the header (the 29th, normally the
// line end, is not examined); after it every three characters, line feeds
// skipped, are one entry's two characters and its separator.
struct ProgramFileReader {
  int wanted = 809;  // entries to read
  std::string header;
  std::array<EepEntry, kImageSize> entries{};
  int count = 0;   // complete entries
  int taken = 0;   // characters of the entry being read (0, 1, 2)
  bool ended = false;  // Ctrl-Z met, or every entry read
};
// Feeds the next bytes of the file; false once the reader wants no more.
bool FeedProgramFile(ProgramFileReader& reader, std::string_view bytes);

enum class FileCheck { Ok, BadHeader, TooShort };
// A file is taken only with the exact header and all its entries; one that
// ends early would leave the image half old, half new.
FileCheck CheckProgramFile(const ProgramFileReader& reader);

// What is wrong with a file the reader has read, for a message after the
// file's name: "" for a complete programming file whose every entry is two
// characters of its form (model/image_text.h); else "not a programming
// file", "the programming file ends early", or the first entry that is not
// (where, its text and what it should be) and how many more are not either.
// Open takes a file with such entries as it stands; the command line does
// not, since nobody sees the set it would send.
std::string ProgramFileFault(const ProgramFileReader& reader);

// A reader that wants the entries of a file of the set.
ProgramFileReader ReaderForSet(const ProgramData& set = data);
// Feeds the host file at path to the reader; false when it cannot be read
// (error, when given, receives the errno value).
bool ReadProgramFileAt(const std::string& path, ProgramFileReader& reader, int* error = nullptr);
// Copies the entries of a checked reader into the image.
void TakeEntries(const ProgramFileReader& reader, Image& image);

// Alt+S and File Save: writes the set to CurFName, replacing the file only
// when the whole new one is on the disk.
void SaveFile();

// Writes the file for the current image to a DOS path; false on any failure.
bool WriteProgramFile(const std::string& dos_name);

// The reading step of Open: reads the file `name` (a plain name as listed)
// of the current directory into the image and the set and makes it the
// current file. Shows "  Invalid File !" and changes nothing when the file
// cannot be read or is not a complete programming file; false then. The
// caller ends the dialog (EndCommand).
bool ReadProgramFile(std::string_view name);

}  // namespace kb
