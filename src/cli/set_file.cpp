#include "cli/set_file.h"

#include "cli/messages.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/new_set.h"
#include "platform/host_fs.h"
#include "platform/sha256.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

// The editor's set after start-up, which a file or a radio then replaces.
void StartFromDefaultSet() {
  data = ProgramData{};
  MakeDefaultSet(GetCurDirText());
}

// The decoded image as the editor holds it after Open or Up Load.
void DecodeAsTheEditor() {
  DecodeImage();
  ResetInvalidChannels();
}

// The set an image holds, as a value beside the editor's own.
ProgramData SetOfImage(const Image& image) {
  ProgramData set;
  set.eepdata = image;
  DecodeImage(set);
  ResetInvalidChannels(set);
  return set;
}

}  // namespace

int LoadSetFile(const std::string& path, Image& image, std::string* sha256) {
  ProgramFileReader reader = ReaderForSet();
  platform::Sha256 digest;
  bool wanted = true;  // the reader wants more
  int err = 0;
  // The digest is of the very bytes the set comes from, the file read once.
  auto feed = [&](std::string_view block) {
    if (sha256) digest.Update(block);
    if (wanted) wanted = FeedProgramFile(reader, block);
    return wanted || sha256 != nullptr;
  };
  if (!platform::ReadFileBlocks(path, feed, &err)) {
    Say(path + ": " + platform::ErrorText(err));
    return kFileError;
  }
  if (sha256) *sha256 = digest.Finish();
  if (std::string fault = ProgramFileFault(reader); !fault.empty()) {
    Say(path + ": " + fault);
    return kFileError;
  }
  StartFromDefaultSet();
  TakeEntries(reader, data.eepdata);
  DecodeAsTheEditor();
  ConParaEep();
  image = data.eepdata;
  return kDone;
}

Image ImageOfRadio(const RadioMemory& memory) {
  StartFromDefaultSet();
  StoreMemory(data.eepdata, memory);
  DecodeAsTheEditor();
  ConParaEep();
  return data.eepdata;
}

std::string FileBytesOfMemory(const RadioMemory& memory) {
  ImageOfRadio(memory);
  return FormatProgramFile();
}

int SaveMemoryAsFile(const RadioMemory& memory, const std::string& path) {
  if (int err = platform::WriteFileAtomic(path, FileBytesOfMemory(memory), true); err != 0) {
    Say(path + ": " + platform::ErrorText(err));
    return kFileError;
  }
  return kDone;
}

std::string SerialOfImage(const Image& image) { return SetOfImage(image).SerNo; }

std::string SerialOfMemory(const RadioMemory& memory) {
  Image image = BlankImage();
  StoreMemory(image, memory);
  return SerialOfImage(image);
}

Image ImageWithSerial(const Image& image, const std::string& serial) {
  ProgramData set = SetOfImage(image);
  set.SerNo = serial;
  ConParaEep(set);
  return set.eepdata;
}

}  // namespace kb::cli
