// The command line's radio jobs against the in-process radio: what read
// writes, what write sends, what verify finds, and how each fault ends.
#include "shell/menu_commands.h"
#include "cli/radio_job.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/set_file.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "link/port.h"
#include "link/transfer.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "protocol/protocol.h"
#include "platform/keycodes.h"
#include "support/drive_tree.h"
#include "support/link_fixture.h"

namespace kb::cli {
namespace {

using platform::CharKey;
using sim::RadioSetup;

// The phases and block counts a job reports.
struct RecordedProgress final : JobProgress {
  // Names are added in the order reported, so a test can compare the whole course of a job, and a
  // phase missing, repeated or out of order shows.
  void Phase(JobPhase phase) override { phases.push_back(std::string(PhaseName(phase))); }
  // Only the latest count is kept; after a complete read it is the number of blocks, 203.
  void Block(int done) override { last_block = done; }
  void Serial(const std::string& number) override { serial = number; }
  std::vector<std::string> phases;
  int last_block = 0;
  std::string serial;
};

// Runs radio jobs against a simulated radio on the fixture's line, beside the editor's own
// commands, which work on the global set in data. Tests copy programmed_, change the copy and give
// it to the radio that Connect returns, then call Run and look at the outcome, the progress and
// the line. Saving a memory as a file also changes data, so a test that needs a certain set there
// must put it in afterwards.
class RadioJobTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StartProgrammed();
    // A copy of the memory, taken before the bad frequency goes in, so data itself keeps a good
    // channel 11.
    programmed_ = MemoryOfImage(data.eepdata);
    // Channel 11 holds a receive frequency no band allows: the post-read
    // check empties it.
    programmed_[EepRecord(10) + 3] = 0x99;
    programmed_[EepRecord(10) + 4] = 0x00;
  }

  RadioOutcome Run(const RadioJob& job) {
    // Phases are added to a list, so without a new object a second run in the same test would show
    // those of the first as well.
    progress = RecordedProgress{};
    return RunRadioJob(job, "/dev/ttyUSB7", progress);
  }
  // A job for the file a read of a radio holding wanted gives.
  RadioJob Job(JobKind kind, const RadioMemory& wanted) {
    RadioJob job;
    job.kind = kind;
    job.file = "job.rpd";
    // The image goes through a file, so it has had the post-read check: the bad channel 11 of
    // programmed_ is empty in it. EXPECT is used because ASSERT returns without a value and cannot
    // stand in a function that returns a job.
    EXPECT_EQ(SaveMemoryAsFile(wanted, Path("job.rpd")), kDone);
    EXPECT_EQ(LoadSetFile(Path("job.rpd"), job.image), kDone);
    return job;
  }
  // The image of the set a radio holding memory gives.
  static void StartFromMemory(const RadioMemory& memory) {
    // Blanked first, so that nothing of the set in data before can show through where the memory
    // has no byte for it.
    data.eepdata = BlankImage();
    StoreMemory(data.eepdata, memory);
  }
  std::string Path(const std::string& name) const { return (tree / name).string(); }

  // What a programmed radio holds, with channel 11 spoilt. SetUp makes it anew for each test.
  RadioMemory programmed_{};
  RecordedProgress progress;
  test::TempTree tree;
};

TEST_F(RadioJobTest, ReadWritesTheFileThatUpLoadThenAltSWrites) {
  Connect().memory = programmed_;
  StartEditor();
  // The answers are queued before the command starts, since RunCommand returns only when the
  // command is over.
  Type("y");
  KeyLater(key::Space);
  RunCommand(UpLoad);
  // Brings the image up to date with the set's fields, which FormatProgramFile then turns into
  // text.
  ConParaEep();
  const std::string by_the_screens = FormatProgramFile();
  EXPECT_EQ(data.ChBuf[10].RxFStr, "___.____");

  // A second radio with the same memory, so the job starts from what the screens started from.
  Connect().memory = programmed_;
  RadioOutcome read = Run(RadioJob{});
  ASSERT_EQ(read.status, kDone) << (read.errors.empty() ? "" : read.errors[0]);
  EXPECT_EQ(read.result, "read");
  EXPECT_EQ(progress.phases, std::vector<std::string>{"reading"});
  // 203 blocks of 4 bytes are 812 bytes, addresses 0000 to 032B. The file's last entry is 0328, so
  // the last block reaches three bytes past it.
  EXPECT_EQ(progress.last_block, 203);
  // The outcome carries the memory as read; the check that empties channel 11 is part of saving.
  // The files can therefore be compared byte for byte.
  ASSERT_EQ(SaveMemoryAsFile(read.memory, Path("out.rpd")), kDone);
  EXPECT_EQ(test::TempTree::Read(tree / "out.rpd"), by_the_screens);
}

TEST_F(RadioJobTest, ARadioThatHoldsNoModelIsReadWithTheBandOfItsFlags) {
  for (std::uint8_t flags : {0x02, 0x03}) {
    RadioMemory memory = programmed_;
    // With no model stored, the lowest bit of the flags has to decide: 02 gives band 1 and 03
    // gives band 2.
    memory[kEepModel] = 0x00;
    memory[kEepFlags] = flags;
    ASSERT_EQ(SaveMemoryAsFile(memory, Path("blank.rpd")), kDone);
    std::string file = test::TempTree::Read(tree / "blank.rpd");
    // Offset 30 is entry 0, the model: 28 characters of header line and its CR LF come before it.
    EXPECT_EQ(file.substr(30, 3), flags & 1 ? "20 " : "10 ") << int(flags);
    // Saving leaves the set in data as well, so the band can be checked there without loading the
    // file.
    EXPECT_EQ(data.MODEL, flags & 1 ? 2 : 1);
  }
}

TEST_F(RadioJobTest, WriteSendsWhatDownLoadSendsForTheSameFile) {
  // A file as the editor saves it, read back by Open, then F8.
  MapDrive('C', tree.Dir("c").string());
  StartFromMemory(programmed_);
  ASSERT_TRUE(WriteProgramFile("C:\\SET.RPD"));
  data.eepdata = BlankImage();  // a program just started
  StartEditor();
  ASSERT_TRUE(ReadProgramFile("SET.RPD"));
  auto& radio = Connect();
  Type("y");
  KeyLater(key::Space);
  KeyLater(CharKey('n'));
  RunCommand(DownLoad);
  // Both results are copied here because the next Connect starts a new radio; radio is only a
  // reference and would not keep the old memory.
  const std::vector<std::uint8_t> by_the_screens = SentBytes();
  const RadioMemory written_by_the_screens = radio.memory;

  Image image{};
  ASSERT_EQ(LoadSetFile((tree / "c/SET.RPD").string(), image), kDone);
  Connect();
  // Starts the record of sent bytes anew, so that only what the job sends is compared with what
  // the screens sent.
  line->sent.clear();
  RadioJob job;
  job.kind = JobKind::Write;
  // Reading back would add requests to the bytes sent, and they could no longer equal those of
  // DownLoad.
  job.verify = false;
  job.any_band = true;  // nothing read before the first block
  job.image = image;
  RadioOutcome written = Run(job);
  EXPECT_EQ(written.status, kDone);
  EXPECT_EQ(written.result, "written");
  // Only the start is compared; what follows the parenthesis is left open.
  EXPECT_EQ(written.summary.rfind("/dev/ttyUSB7: written, serial 123456 (", 0), 0u) << written.summary;
  EXPECT_EQ(SentBytes(), by_the_screens);
  EXPECT_EQ(line->radio.memory, written_by_the_screens);
  EXPECT_EQ(progress.phases, std::vector<std::string>{"writing"});
}

TEST_F(RadioJobTest, WriteThenReadsEveryBlockBack) {
  RadioJob job = Job(JobKind::Write, programmed_);
  Connect();
  RadioOutcome out = Run(job);
  EXPECT_EQ(out.status, kDone);
  EXPECT_EQ(out.result, "verified");
  EXPECT_EQ(progress.phases, (std::vector<std::string>{"writing", "verifying"}));
  EXPECT_EQ(line->radio.writes, 203);
  // Each block is read until two answers agree, so on a good line the 203 blocks take 406 reads.
  EXPECT_EQ(line->radio.reads, 2 + 406);  // the first block for its model, then all of them
  EXPECT_EQ(out.summary.rfind("/dev/ttyUSB7: written and verified, serial 123456 (", 0), 0u)
      << out.summary;
  EXPECT_EQ(progress.serial, "123456");
}

TEST_F(RadioJobTest, VerifyNamesEveryDifferenceByAddressChannelAndField) {
  RadioJob job = Job(JobKind::Verify, programmed_);
  // Made from the job's image and not from programmed_, so that radio and file begin without a
  // difference.
  RadioMemory held = MemoryOfImage(job.image);
  Connect().memory = held;
  EXPECT_EQ(Run(job).status, kDone);

  // What the set does not keep is no difference: the spacing of an empty
  // channel, a model byte left "no model" with the band in the flags.
  held[EepRecord(50)] ^= 0x02;
  held[kEepModel] = 0x00;
  Connect().memory = held;
  EXPECT_EQ(Run(job).status, kDone);

  held[kEepPriCh] = 0x07;
  // Address 11h, the second byte of the first record. The file has 09 there.
  held[EepRecord(0) + 1] = 0x0A;   // channel 1, receive tone
  held[EepRecord(99)] = 0x11;      // the spare record, the file's last entry
  held[EepRecord(99) + 2] = 0x11;  // past the file: not part of its set
  Connect().memory = held;
  RadioOutcome out = Run(job);
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.result, "differs");
  // In order of address, with the radio's value before the file's. The byte changed at 032A is not
  // among them.
  EXPECT_EQ(out.differences, (std::vector<AddressDifference>{
                                 {0x0005, false, "07", "05"},
                                 {0x0011, false, "0A", "09"},
                                 {0x0328, false, "11", "02"}}));
  EXPECT_EQ(DifferenceText(out.differences[1]), "0011 H (channel 1, receive tone): radio 0A, file 09");
  EXPECT_EQ(PlaceOfDifference(out.differences[2]), "spare record, channel flags");
  EXPECT_EQ(out.differing, 3u);
  // One error gives the total; the addresses themselves are in differences. A failed job leaves
  // the summary empty.
  EXPECT_EQ(out.errors,
            std::vector<std::string>{"/dev/ttyUSB7: the radio differs from the file at 3 addresses"});
  EXPECT_EQ(out.summary, "");
}

TEST_F(RadioJobTest, ADifferenceIsReadAgainBeforeItIsTold) {
  // The radio answers block 10h wrong twice in a row, as two flips alike
  // would, then right: channel 1's receive tone.
  const unsigned tone = EepRecord(0) + 1;
  RadioJob verify = Job(JobKind::Verify, programmed_);
  RadioJob write = Job(JobKind::Write, programmed_);
  // Without the band check nothing is read before the writing, so the reads that follow are those
  // of the read-back.
  write.any_band = true;
  struct Case {
    RadioJob* job;
    const char* name;
    int read_again;  // the block; for a verify also the header's and the record's other
  };
  // A difference in a channel makes verify read the whole header and the whole record again: 16
  // bytes are 4 blocks and 8 bytes are 2, which makes 6. The write asks again only for the block
  // that differs.
  for (const Case& c : {Case{&verify, "verify", 6}, Case{&write, "write", 1}}) {
    SCOPED_TRACE(c.name);
    sim::RadioModel& radio = Connect();
    // The write starts from a zeroed radio, so a good outcome can come only from what it sent.
    radio.memory = c.job == &verify ? programmed_ : RadioMemory{};
    const std::uint8_t right = programmed_[tone];
    std::vector<std::uint8_t> request;
    int asked = 0;
    // Called with each byte sent. It waits for a read command, gathers that and the two address
    // bytes, and acts on the third, before the radio answers, so the memory changed here is what
    // the answer holds.
    line->meddle = [&](std::uint8_t b) {
      if (request.empty() && b != protocol::kRead) return;
      request.push_back(b);
      if (request.size() < 3) return;
      if (request[1] == 0x00 && request[2] == EepRecord(0)) {
        ++asked;
        // The right value is 09, so requests 1 and 2 are both answered 08. They agree and are
        // taken, and the block differs from the file. Requests 3 and 4 get 09, which settles it as
        // no difference.
        radio.memory[tone] = asked <= 2 ? static_cast<std::uint8_t>(right ^ 0x01) : right;
      }
      request.clear();
    };
    RadioOutcome out = Run(*c.job);
    // The function refers to request, asked and radio, which end with this turn of the loop while
    // the line goes on. It has to be removed before then.
    line->meddle = nullptr;
    EXPECT_EQ(out.status, kDone) << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_TRUE(out.differences.empty());
    EXPECT_EQ(asked, 4) << "the two alike, then read again";
    EXPECT_EQ(out.read_again, c.read_again);
    EXPECT_NE(out.summary.find(", " + std::to_string(c.read_again) +
                               (c.read_again == 1 ? " block" : " blocks") + " read again ("),
              std::string::npos)
        << out.summary;
  }
  // A radio that does differ still does after the second look.
  RadioMemory held = programmed_;
  // Here the memory itself is wrong, so reading the same six blocks again gives the same value and
  // the difference stands.
  held[tone] ^= 0x01;
  Connect().memory = held;
  RadioOutcome out = Run(verify);
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.differences.size(), 1u);
  EXPECT_EQ(out.read_again, 6);
}

TEST_F(RadioJobTest, ABlockThatNeverReadsTheSameTwiceEndsTheJobThere) {
  sim::RadioModel& radio = Connect();
  radio.memory = programmed_;
  // The byte changes at each read command, so two answers for its block cannot agree, however
  // often it is asked. Other blocks are not touched and read normally.
  line->meddle = [&](std::uint8_t b) {
    if (b == protocol::kRead) ++radio.memory[0x1A5];
  };
  RadioOutcome out = Run(RadioJob{});
  line->meddle = nullptr;
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.result, "read failed");
  // The message names the block by its first address: 1A5h lies in the 4-byte block that begins at
  // 1A4h.
  EXPECT_EQ(out.errors, std::vector<std::string>{"/dev/ttyUSB7: block 01A4 H never read the same twice"});
  EXPECT_EQ(out.at, 0x1A4u);
}

TEST_F(RadioJobTest, EachFaultEndsWithItsMessageAndThePortClosed) {
  struct Case {
    const char* name;
    JobKind kind;
    RadioSetup setup;
    int status;
    std::string result;
    std::string message;  // empty: none
    // The address of the block where the job stopped. It has no value when no single block is to
    // blame: no answer at all, differences found afterwards, or success.
    std::optional<unsigned> at;
  };
  // Takes a function that sets the faults wanted and leaves the rest of the setup at its defaults,
  // so each case names only what is wrong with its radio.
  auto faults = [](auto set) {
    RadioSetup s;
    set(s.faults);
    return s;
  };
  // The addresses follow from the answers counted. The link check takes one, a block read takes
  // two and a block written takes one, at 4 bytes a block. A limit of 21 leaves a write 20 blocks,
  // so it stops at 80, or 50h. A hang-up after 11 leaves a read 5 blocks, 14h, and a write 10
  // blocks, 28h. The 609 differences of the wrong tail are three bytes in each of 203 blocks.
  const std::vector<Case> cases = {
      // The link check: what came of it says what to look at.
      {"silent read", JobKind::Read, faults([](auto& f) { f.dead_line = true; }), kFailed,
       "no answer",
       "nothing echoes on /dev/ttyUSB7: this is not the programming cable's port, or the adaptor "
       "is not working (kb300prog check tests the bench)",
       std::nullopt},
      {"silent write", JobKind::Write, faults([](auto& f) { f.dead_line = true; }), kFailed,
       "no answer",
       "nothing echoes on /dev/ttyUSB7: this is not the programming cable's port, or the adaptor "
       "is not working (kb300prog check tests the bench)",
       std::nullopt},
      {"an echo and no radio", JobKind::Read, faults([](auto& f) { f.answer_limit = 0; }), kFailed,
       "no answer",
       "/dev/ttyUSB7: the cable answers but the radio does not: switch the radio on and push the "
       "plug fully into its jack (kb300prog check tests the bench)",
       std::nullopt},
      {"a wrong echo and no radio", JobKind::Write, faults([](auto& f) {
         // Both faults are needed for this message. A wrong echo alone does not stop a write, as a
         // later case shows, so the echo is blamed only when the radio is silent too.
         f.answer_limit = 0;
         f.wrong_echo = true;
       }),
       kFailed, "no answer",
       "/dev/ttyUSB7: the echo differs from what was sent: the line is damaged or not at 9600 "
       "baud (kb300prog check tests the bench)",
       std::nullopt},
      // The link check and 25 blocks of two reads are answered.
      {"answer limit read", JobKind::Read, faults([](auto& f) { f.answer_limit = 51; }), kFailed,
       "read failed", "/dev/ttyUSB7: read failed at address 0064 H", 0x64},
      {"answer limit write", JobKind::Write, faults([](auto& f) { f.answer_limit = 21; }),
       kFailed, "stopped", "/dev/ttyUSB7: stopped at 0050 H, the block was not confirmed", 0x50},
      {"hang-up read", JobKind::Read, faults([](auto& f) { f.hangup_after = 11; }), kFailed,
       "disconnected", "/dev/ttyUSB7: the adaptor was disconnected", 0x14},
      {"hang-up write", JobKind::Write, faults([](auto& f) { f.hangup_after = 11; }), kFailed,
       "disconnected", "/dev/ttyUSB7: the adaptor was disconnected", 0x28},
      {"extra byte read", JobKind::Read, faults([](auto& f) { f.extra_byte = true; }), kFailed,
       "read failed", "/dev/ttyUSB7: read failed at address 0000 H", 0},
      {"extra byte write", JobKind::Write, faults([](auto& f) { f.extra_byte = true; }), kFailed,
       "stopped", "/dev/ttyUSB7: stopped at 0000 H, the block was not confirmed", 0},
      {"wrong first byte write", JobKind::Write,
       faults([](auto& f) { f.wrong_first_every = 1; }), kFailed, "stopped",
       "/dev/ttyUSB7: stopped at 0000 H, the block was not confirmed", 0},
      // The last three bytes are not looked at by the write; the read-back sees them.
      {"wrong tail write", JobKind::Write, faults([](auto& f) { f.wrong_tail = true; }), kFailed,
       "differs", "/dev/ttyUSB7: the radio differs from the file at 609 addresses", std::nullopt},
      // Faults the link rides out.
      {"wrong echo write", JobKind::Write, faults([](auto& f) { f.wrong_echo = true; }), kDone,
       "verified", "", std::nullopt},
      {"every third request dropped, write", JobKind::Write,
       faults([](auto& f) { f.drop_every = 3; }), kDone, "verified", "", std::nullopt},
      // Of the answers to a block, two that agree are taken.
      {"every other first byte wrong read", JobKind::Read,
       faults([](auto& f) { f.wrong_first_every = 2; }), kDone, "read", "", std::nullopt},
      {"every other request dropped, read", JobKind::Read,
       faults([](auto& f) { f.drop_every = 2; }), kDone, "read", "", std::nullopt},
  };
  for (const Case& c : cases) {
    RadioJob job = Job(c.kind, programmed_);
    job.any_band = true;  // the write's own loop; the reads before it have a test of their own
    // A read needs something to find. A write starts from zeros, so "verified" cannot come from a
    // radio that already held the set.
    Connect(c.setup).memory = c.kind == JobKind::Read ? programmed_ : RadioMemory{};
    RadioOutcome out = Run(job);
    EXPECT_EQ(out.status, c.status) << c.name;
    EXPECT_EQ(out.result, c.result) << c.name;
    // No message means an empty list, not a list with one empty string.
    EXPECT_EQ(out.errors, c.message.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.message})
        << c.name;
    EXPECT_EQ(out.at, c.at) << c.name;
    // Checked after success and failure alike, at both ends: the program's port and the line under
    // it. A port left open on one path would show under that case's name.
    EXPECT_FALSE(modem.is_open) << c.name;
    EXPECT_FALSE(line->is_open) << c.name;
  }
}

TEST_F(RadioJobTest, APortThatCannotBeOpenedSaysTheDeviceAndTheReason) {
  // Set before Run, since the port is opened there. The message gives the device and this text,
  // without the error number.
  line->open_error = platform::OpenError(EACCES, "Permission denied");
  RadioOutcome out = Run(RadioJob{});
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.result, "port error");
  EXPECT_EQ(out.errors, std::vector<std::string>{"/dev/ttyUSB7: Permission denied"});
  // No phase is reported until the port is open.
  EXPECT_TRUE(progress.phases.empty());
}

// The text of entry k of a file in the layout the writer gives it.
std::size_t EntryAt(int k) { return kFileHeader.size() + 2 + static_cast<std::size_t>(k / 16 * 50 + k % 16 * 3); }

TEST_F(RadioJobTest, LoadingAFileThatIsNotAProgrammingFile) {
  tree.File("bad.rpd", "PC PROGRAMMER DATA FOR RADIO\r\n00 00 ");
  // The header is right, but the text stops after three entries, which is told apart from a file
  // of another kind.
  tree.File("short.rpd", std::string(kFileHeader) + "\r\n10 00 00 ");
  const std::string good = FormatProgramFile();
  // One character short in channel 1's flags: every entry after it shifts.
  std::string narrow = good;
  // Each entry takes three characters, so from here on the reader is one character off: 02 is seen
  // as "2 ". Entries 0011 to 0328 after it are malformed too, which makes the 792 of the message.
  narrow.erase(EntryAt(0x10), 1);
  std::string zz = good;
  // Entry 0A is the eleventh of the first row, 30 characters into it. A row is 16 entries of three
  // characters and CR LF, 50 in all.
  zz.replace(EntryAt(0x0A), 2, "ZZ");
  std::string osc = good;  // a serial number that retitles a terminal's window
  // Eight characters cover entries 1 to 3. The spaces fall where the separators belong, so the
  // entries are ESC ], "0;" and X BEL. The middle one is allowed, as digits run on from 9 to ?,
  // which leaves one more malformed entry after the first. The message must show the ESC as \x1b.
  osc.replace(EntryAt(1), 8, "\x1b] 0; X\a");
  std::string decimal = good;
  // 1A would do as hex, but the priority channel is kept as two decimal digits.
  decimal.replace(EntryAt(5), 2, "1A");
  tree.File("narrow.rpd", narrow);
  tree.File("zz.rpd", zz);
  tree.File("osc.rpd", osc);
  tree.File("decimal.rpd", decimal);
  Image image{};
  // The last two cases fail before any text is read. Path("") is the temporary directory itself,
  // which can be named but not read as a file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Path("bad.rpd"), Path("bad.rpd") + ": not a programming file"},
      {Path("short.rpd"), Path("short.rpd") + ": the programming file ends early"},
      {Path("narrow.rpd"), Path("narrow.rpd") + ": entry 0010 H (channel 1, channel flags): \"2 \" is not two hex "
                                                "digits; 792 more entries are malformed"},
      {Path("zz.rpd"), Path("zz.rpd") + ": entry 000A H (header, option flags): \"ZZ\" is not two hex digits"},
      {Path("osc.rpd"), Path("osc.rpd") + ": entry 0001 H (header, serial number): \"\\x1b]\" is not two digits (0 "
                                          "to 9, : to ? or _); 1 more entry is malformed"},
      {Path("decimal.rpd"), Path("decimal.rpd") + ": entry 0005 H (header, priority channel): \"1A\" is not two "
                                                  "decimal digits"},
      {Path("missing.rpd"), Path("missing.rpd") + ": No such file or directory"},
      {Path(""), Path("") + ": Is a directory"},
  };
  for (const auto& [path, message] : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSetFile(path, image), kFileError) << path;
    // Getting the text also ends the capture. That has to happen in each turn, as gtest allows
    // only one capture of standard error at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kb300prog: " + message + "\n");
  }
}

// Every entry as the writer makes it, and hex in small letters, as a hand
// edit may leave it: taken.
TEST_F(RadioJobTest, AWellFormedFileIsTakenWhateverItsEntriesHold) {
  // The characters : to ? follow 9 in ASCII and stand for the values 10 to 15, so each still fits
  // in half a byte.
  data.SerNo = "0:;<=?";
  data.TOTTime = 15;
  // Without this step the two fields set above would not be in the image that the text is made
  // from.
  ConParaEep();
  std::string text = FormatProgramFile();
  text.replace(EntryAt(0x0A), 2, "0a");
  tree.File("good.rpd", text);
  Image image{};
  EXPECT_EQ(LoadSetFile(Path("good.rpd"), image), kDone);
  // Read back from the loaded image, which shows that the unusual digits are kept and not merely
  // let through.
  EXPECT_EQ(SerialOfImage(image), "0:;<=?");
}

TEST_F(RadioJobTest, AFileThatCannotBeWrittenIsSaidAndLeftAlone) {
  tree.File("keep.rpd", "old");
  ::testing::internal::CaptureStderr();
  // The directory is missing, so the file cannot be created. The function prints the reason itself
  // and returns kFileError, as loading does.
  EXPECT_EQ(SaveMemoryAsFile(programmed_, Path("no/such/dir.rpd")), kFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kb300prog: " + Path("no/such/dir.rpd") + ": No such file or directory\n");
}

TEST(EntryPlaces, EachAddressNamesItsChannelAndField) {
  // The header is 16 bytes and counts as channel 0; after it, eight bytes make a record. 0327 is
  // 791 past 0010, and 791 / 8 is 98 with 7 left over: channel 99, last byte. 0328 begins record
  // 100, the spare one, and 0330 is past it, which gives -1. The byte at offset 5 of a record is
  // shared by both frequencies.
  const std::vector<std::tuple<unsigned, int, std::string_view>> cases = {
      {0x000, 0, "model"},          {0x003, 0, "serial number"},
      {0x00A, 0, "option flags"},   {0x00F, 0, "unused"},
      {0x010, 1, "channel flags"},  {0x015, 1, "receive and transmit frequency"},
      {0x017, 1, "transmit frequency"}, {0x327, 99, "transmit frequency"},
      {0x328, 100, "channel flags"}, {0x32B, 100, "receive frequency"},
      {0x330, -1, "past the records"},
  };
  for (const auto& [addr, channel, field] : cases) {
    EXPECT_EQ(PlaceOf(addr).channel, channel) << addr;
    EXPECT_EQ(PlaceOf(addr).field, field) << addr;
  }
}

}  // namespace
}  // namespace kb::cli
