// What a write does before its first block, against the in-process radio:
// the band guard, the serial number of each radio, the backup; and the
// difference lists of verify, capped or whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/backup.h"
#include "cli/messages.h"
#include "cli/radio_job.h"
#include "cli/results.h"
#include "cli/set_file.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "support/drive_tree.h"
#include "support/link_fixture.h"

namespace kb::cli {
namespace {

// Records what a job reports, so that a test can check which phases were reached, and in what
// order, and which serial number was announced. Block calls are dropped.
struct Progress final : JobProgress {
  void Phase(JobPhase phase) override { phases.push_back(std::string(PhaseName(phase))); }
  void Block(int) override {}
  void Serial(const std::string& number) override { serial = number; }
  std::vector<std::string> phases;
  std::string serial;
};

constexpr const char* kDevice = "/dev/ttyUSB0";

std::vector<std::string> Texts(const std::vector<AddressDifference>& differences) {
  std::vector<std::string> texts;
  for (const AddressDifference& d : differences) texts.push_back(DifferenceText(d));
  return texts;
}

// Holds one set in several forms: image_ as loaded back from IN.RPD, file_memory_ as the radio
// memory made of the edited image, and held_ as what a radio contained before, unlike the file in
// known places. A test puts a memory on the line with Radio, adjusts a Job and passes it to Run.
class BeforeWriteTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StartEditor();
    ProgramSomeChannels();  // VHF, serial number 123456
    ConParaEep();
    // Needs the image ConParaEep has just made; taken earlier, it would lack the channels
    // programmed above.
    file_memory_ = MemoryOfImage(data.eepdata);
    EXPECT_EQ(SaveMemoryAsFile(file_memory_, Path("IN.RPD")), kDone);
    EXPECT_EQ(LoadSetFile(Path("IN.RPD"), image_), kDone);
    // What the radio held before: the same set, another serial number, a
    // changed priority channel.
    held_ = file_memory_;
    // Two digits to a byte, in reading order: 65 43 21 is the serial number 654321.
    held_[kEepSerial] = 0x65;
    held_[kEepSerial + 1] = 0x43;
    held_[kEepSerial + 2] = 0x21;
    // The file's set has 5 here.
    held_[kEepPriCh] = 9;
  }

  RadioJob Job(JobKind kind = JobKind::Write) const {
    RadioJob job;
    job.kind = kind;
    job.file = "IN.RPD";
    job.image = image_;
    return job;
  }
  RadioOutcome Run(const RadioJob& job) {
    // Cleared for each run, so that phases or a serial number left from an earlier job cannot
    // satisfy a check.
    progress = Progress{};
    return RunRadioJob(job, kDevice, progress);
  }
  // Replaces the radio on the line. Connect hands out the line's own radio each time, so a
  // reference from an earlier call then refers to the new one; check the counters of one radio
  // before connecting the next. The memory is copied in after Connect, because that makes a new
  // radio.
  sim::RadioModel& Radio(const RadioMemory& memory, const sim::RadioSetup& setup = {}) {
    sim::RadioModel& radio = Connect(setup);
    std::copy(memory.begin(), memory.end(), radio.memory.begin());
    return radio;
  }
  std::string Path(const std::string& name) const { return (tree / name).string(); }
  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tree / dir))
      names.push_back(e.path().filename().string());
    // A directory is listed in no particular order.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempTree tree;
  Image image_{};
  RadioMemory file_memory_{}, held_{};
  Progress progress;
};

TEST_F(BeforeWriteTest, ARadioOfTheOtherBandIsRefusedUnlessAnyBand) {
  struct Case {
    std::uint8_t model;
    bool any_band;
    std::string error;  // "" when the set is written
  };
  const std::vector<Case> cases = {
      {0x10, false, ""},
      {0x00, false, ""},  // never programmed
      {0x20, false,
       "/dev/ttyUSB0: the radio holds a KB300U (UHF) set; IN.RPD is a KB300V (VHF) set "
       "(--any-band writes it anyway)"},
      {0x35, false,
       "/dev/ttyUSB0: the radio's model byte 35h names neither band; IN.RPD is a KB300V (VHF) set "
       "(--any-band writes it anyway)"},
      {0x20, true, ""},
  };
  // Each case starts from a new radio, so the write counter covers one job.
  for (const Case& c : cases) {
    RadioMemory memory = held_;
    memory[kEepModel] = c.model;
    sim::RadioModel& radio = Radio(memory);
    RadioJob job = Job();
    job.any_band = c.any_band;
    RadioOutcome out = Run(job);
    std::string what = std::to_string(c.model) + (c.any_band ? " any band" : "");
    if (c.error.empty()) {
      EXPECT_EQ(out.status, kDone) << what;
      // The set is 812 bytes, written as 203 blocks of four.
      EXPECT_EQ(radio.writes, 203) << what;
      // The model byte ends up as the file's, whether the radio held 10, 00 or, with any_band, 20.
      EXPECT_EQ(radio.memory[kEepModel], 0x10) << what;
    } else {
      EXPECT_EQ(out.status, kFailed) << what;
      EXPECT_EQ(out.result, "wrong band") << what;
      EXPECT_EQ(out.errors, std::vector<std::string>{c.error}) << what;
      EXPECT_EQ(radio.writes, 0) << what;
      // The refusal comes before the first phase is announced.
      EXPECT_TRUE(progress.phases.empty()) << what;
    }
  }
  // A UHF set into a VHF radio, the other way round.
  ProgramData uhf;
  // The set is decoded from the image, changed and encoded again. DecodeImage has to come before
  // the changes, and ConParaEep after them, or the job would get the VHF image. Channel 1 gets a
  // frequency to go with the other band.
  uhf.eepdata = image_;
  DecodeImage(uhf);
  uhf.MODEL = kUhf;
  uhf.ChBuf[0].RxFStr = uhf.ChBuf[0].TxFStr = "450.0125";
  ConParaEep(uhf);
  RadioJob job = Job();
  // The image is replaced but job.file is not, which is why the message still names IN.RPD.
  job.image = uhf.eepdata;
  Radio(held_);
  EXPECT_EQ(Run(job).errors, std::vector<std::string>{
                                 "/dev/ttyUSB0: the radio holds a KB300V (VHF) set; IN.RPD is a "
                                 "KB300U (UHF) set (--any-band writes it anyway)"});
}

TEST_F(BeforeWriteTest, TheReadBeforeTheWriteFailingWritesNothing) {
  // Builds a setup with one fault set, so that each case below names just the fault it is about.
  auto faults = [](auto set) {
    sim::RadioSetup s;
    set(s.faults);
    return s;
  };
  struct Case {
    const char* name;
    sim::RadioSetup setup;
    std::string result, error;
  };
  const std::vector<Case> cases = {
      {"silent", faults([](auto& f) { f.dead_line = true; }), "no answer",
       "nothing echoes on /dev/ttyUSB0: this is not the programming cable's port, or the adaptor "
       "is not working (kb300prog check tests the bench)"},
      {"extra byte", faults([](auto& f) { f.extra_byte = true; }), "read failed",
       "/dev/ttyUSB0: read failed at address 0000 H"},
  };
  for (const Case& c : cases) {
    sim::RadioModel& radio = Radio(held_, c.setup);
    // The job asks for no backup, so the read that fails is the band guard's, of the first block;
    // hence address 0000 H in the second case.
    RadioOutcome out = Run(Job());
    EXPECT_EQ(out.status, kFailed) << c.name;
    EXPECT_EQ(out.result, c.result) << c.name;
    EXPECT_EQ(out.errors, std::vector<std::string>{c.error}) << c.name;
    EXPECT_EQ(radio.writes, 0) << c.name;
  }
}

TEST_F(BeforeWriteTest, EachRadioGetsTheSerialNumberAsked) {
  struct Case {
    SerialFrom from;
    long number;
    std::string serial;  // written; "" when the radio is not written
  };
  // The file's number is 123456 and the radio's 654321, so the result shows which was taken. A
  // number asked for is padded to six digits, 41 to 000041, and 999999 is the highest that fits.
  for (const Case& c : std::vector<Case>{{SerialFrom::File, 0, "123456"},
                                         {SerialFrom::Radio, 0, "654321"},
                                         {SerialFrom::Numbered, 41, "000041"},
                                         {SerialFrom::Numbered, 999999, "999999"}}) {
    sim::RadioModel& radio = Radio(held_);
    RadioJob job = Job();
    job.serial = c.from;
    job.number = c.number;
    RadioOutcome out = Run(job);
    ASSERT_EQ(out.status, kDone) << c.serial << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_EQ(out.serial, c.serial);
    EXPECT_EQ(progress.serial, c.serial);
    // The bracket after the number belongs to the match, so a longer number would not pass.
    EXPECT_NE(out.summary.find("written and verified, serial " + c.serial + " ("), std::string::npos)
        << out.summary;
    EXPECT_EQ(SerialOfMemory(radio.memory), c.serial);
    // Nothing else differs from the file's set.
    RadioMemory expected = MemoryOfImage(image_);
    // The three serial bytes are taken from the radio itself, having been checked above; the
    // comparison then covers the rest of the 812 bytes.
    std::copy(radio.memory.begin() + kEepSerial, radio.memory.begin() + kEepSerial + 3,
              expected.begin() + kEepSerial);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 812, radio.memory.begin()));
  }

  // Past the last number, or a radio without one of its own: nothing is written.
  sim::RadioModel& radio = Radio(held_);
  RadioJob job = Job();
  job.serial = SerialFrom::Numbered;
  // One past 999999, the first number that needs seven digits.
  job.number = 1000000;
  RadioOutcome out = Run(job);
  EXPECT_EQ(out.result, "no serial number");
  EXPECT_EQ(out.errors, std::vector<std::string>{
                            "/dev/ttyUSB0: no serial number left for this radio (--serial ends "
                            "at 999999)"});
  EXPECT_EQ(radio.writes, 0);

  RadioMemory blank = held_;
  // FF is not a pair of decimal digits, so this radio has no number that could be kept.
  blank[kEepSerial] = 0xFF;
  sim::RadioModel& unnumbered = Radio(blank);
  job.serial = SerialFrom::Radio;
  out = Run(job);
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.errors, std::vector<std::string>{
                            "/dev/ttyUSB0: the radio's serial number is not six digits; --serial "
                            "NNNNNN gives one"});
  EXPECT_EQ(unnumbered.writes, 0);
}

TEST_F(BeforeWriteTest, TheBackupIsTheFileReadSavesAndNeverReplacesOne) {
  tree.Dir("backups");
  // The same memory saved the way a read saves it: the backup must match this file byte for byte.
  ASSERT_EQ(SaveMemoryAsFile(held_, Path("read.rpd")), kDone);
  const std::string read_saves = test::TempTree::Read(tree / "read.rpd");

  sim::RadioModel& radio = Radio(held_);
  RadioJob job = Job();
  job.backup_dir = Path("backups");
  // Keeping the radio's number makes the job need the first block before the backup, as the band
  // guard does; the count below shows that one reading of it serves both.
  job.serial = SerialFrom::Radio;
  RadioOutcome out = Run(job);
  ASSERT_EQ(out.status, kDone) << (out.errors.empty() ? "" : out.errors[0]);
  EXPECT_EQ(progress.phases, (std::vector<std::string>{"backing up", "writing", "verifying"}));
  // Each block is asked for twice, so the sum is 2 + 406 + 406 = 814.
  EXPECT_EQ(radio.reads, 2 + 2 * 203 + 2 * 203);  // the first block, the backup, the read-back
  std::vector<std::string> names = Names("backups");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(out.backup, Path("backups") + "/" + names[0]);
  // 654321-YYYYMMDDTHHMMSSZ.RPD
  ASSERT_EQ(names[0].size(), 6 + 1 + 16 + 4) << names[0];
  EXPECT_EQ(names[0].substr(0, 7), "654321-");
  // Seven characters of number and hyphen and eight of date put the T at index 15; six of time
  // follow, and the Z is at 22.
  EXPECT_EQ(names[0].substr(15, 1), "T");
  EXPECT_EQ(names[0].substr(22), "Z.RPD");
  EXPECT_EQ(test::TempTree::Read(tree / "backups" / names[0]), read_saves);

  // Saved within the same second as a file there already: a number before
  // the extension, the file there left as it was.
  tree.Dir("again");
  // The names carry the time to the second, and the clock may tick between two saves, so a try
  // that straddles a tick is repeated, up to three times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Backup first = SaveBackup(Path("again"), held_);
    ASSERT_EQ(first.error, "");
    // Overwrites the first backup with other bytes, so that a later save replacing it would show.
    tree.File("again/" + std::filesystem::path(first.path).filename().string(), "mine");
    Backup second = SaveBackup(Path("again"), held_);
    // The name a dry run says is the one the next backup gets.
    std::string named = BackupName(Path("again"), held_);
    Backup third = SaveBackup(Path("again"), held_);
    ASSERT_EQ(second.error + third.error, "");
    // Cuts off the four characters of ".RPD", leaving the part that backups of one second share.
    std::string stem = first.path.substr(0, first.path.size() - 4);
    // Checking the third is enough: if it shares the first one's second, so does the one saved
    // between them.
    if (third.path.rfind(stem, 0) != 0) continue;  // a second went by
    EXPECT_EQ(second.path, stem + "-2.RPD");
    EXPECT_EQ(third.path, stem + "-3.RPD");
    EXPECT_EQ(named, third.path);
    EXPECT_EQ(test::TempTree::Read(first.path), "mine");
    EXPECT_EQ(test::TempTree::Read(third.path), read_saves);
    return;
  }
  // Reached when no try got as far as the checks, so that the test cannot pass without having made
  // them.
  FAIL() << "three backups never fell within one second";
}

// The band guard reads the first block alone: a radio it refuses is not
// read whole and leaves no backup.
TEST_F(BeforeWriteTest, TheBandIsCheckedBeforeTheBackup) {
  tree.Dir("backups");
  RadioMemory uhf = held_;
  uhf[kEepModel] = 0x20;
  // The memory differs from held_ in its model byte alone, so the band is the one reason to refuse
  // it.
  sim::RadioModel& radio = Radio(uhf);
  RadioJob job = Job();
  job.backup_dir = Path("backups");
  RadioOutcome out = Run(job);
  EXPECT_EQ(out.result, "wrong band");
  EXPECT_EQ(radio.reads, 2);  // block 0, asked twice
  EXPECT_EQ(radio.writes, 0);
  EXPECT_TRUE(progress.phases.empty());
  EXPECT_TRUE(Names("backups").empty());
  EXPECT_EQ(out.backup, "");

  // With --any-band and the file's serial number nothing needs the first
  // block: the backup's read is the first.
  Radio(uhf);
  job.any_band = true;
  out = Run(job);
  ASSERT_EQ(out.status, kDone) << (out.errors.empty() ? "" : out.errors[0]);
  EXPECT_EQ(progress.phases, (std::vector<std::string>{"backing up", "writing", "verifying"}));
  // One file in all: the refused run before left none.
  EXPECT_EQ(Names("backups").size(), 1u);
}

TEST_F(BeforeWriteTest, NoBackupNoWrite) {
  auto faults = [](auto set) {
    sim::RadioSetup s;
    set(s.faults);
    return s;
  };
  tree.Dir("backups");
  // The radio stops answering halfway through the backup.
  sim::RadioModel& radio = Radio(held_, faults([](auto& f) { f.answer_limit = 201; }));
  // The failing address, 0188 H, is byte 392, the start of block 98. The 98 blocks before it,
  // asked twice, take 196 of the 201 answers, and the band guard's first block two more.
  RadioJob job = Job();
  job.backup_dir = Path("backups");
  RadioOutcome out = Run(job);
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.result, "read failed");
  EXPECT_EQ(out.errors, (std::vector<std::string>{"/dev/ttyUSB0: read failed at address 0188 H",
                                                  "/dev/ttyUSB0: no backup, nothing written"}));
  EXPECT_EQ(radio.writes, 0);
  // The half that was read is not saved as a backup.
  EXPECT_TRUE(Names("backups").empty());

  // A directory the backup cannot go into.
  sim::RadioModel& second = Radio(held_);
  // The directory does not exist and is not made for the backup. The radio is in order here, so
  // the job gets as far as saving and fails there.
  job.backup_dir = Path("no/such");
  out = Run(job);
  EXPECT_EQ(out.result, "backup failed");
  ASSERT_EQ(out.errors.size(), 1u);
  // Compared as a prefix, since the time of the save follows the serial number in the name.
  EXPECT_EQ(out.errors[0].rfind("/dev/ttyUSB0: no backup, nothing written: " + Path("no/such/654321-"), 0),
            0u)
      << out.errors[0];
  EXPECT_NE(out.errors[0].find(".RPD: No such file or directory"), std::string::npos) << out.errors[0];
  EXPECT_EQ(second.writes, 0);
}

// A dry run reads the radio as the write would, and the whole of it, and
// says what the write would do; the radio hears nothing but link checks
// and reads, and the addresses it names are those a write then changes.
TEST_F(BeforeWriteTest, ADryRunSaysWhatTheWriteWouldDoAndWritesNothing) {
  tree.Dir("backups");
  sim::RadioModel& radio = Radio(held_);
  RadioJob job = Job();
  job.dry_run = true;
  job.serial = SerialFrom::Numbered;
  // Unlike both the file's number and the radio's, so that the planned number can be told from
  // either.
  job.number = 41;
  job.backup_dir = Path("backups");
  RadioOutcome out = Run(job);
  ASSERT_EQ(out.status, kDone) << (out.errors.empty() ? "" : out.errors[0]);
  EXPECT_EQ(out.result, "would write");
  EXPECT_EQ(out.serial, "000041");
  EXPECT_EQ(out.model, 0x10);
  // The backup is named after the number the radio holds now, not the one it would be given.
  EXPECT_EQ(out.backup.rfind(Path("backups") + "/654321-", 0), 0u) << out.backup;
  EXPECT_TRUE(out.backup.ends_with("Z.RPD")) << out.backup;
  EXPECT_TRUE(Names("backups").empty()) << "no backup saved";
  EXPECT_EQ(radio.memory, held_);
  EXPECT_EQ(radio.writes, 0);
  // Every request is accounted for as a link check or a read, which also rules out kinds of
  // request that writes does not count.
  EXPECT_EQ(radio.requests, radio.link_checks + radio.reads) << "a request that was not a read";
  EXPECT_EQ(progress.phases, std::vector<std::string>{"reading"});
  // The serial number's three bytes, the priority channel, and the spare
  // record's byte that the file's image writes as 00.
  EXPECT_EQ(out.differing, 5u);
  EXPECT_EQ(Texts(out.differences),
            (std::vector<std::string>{"0001 H (header, serial number): radio 65, file 00",
                                      "0002 H (header, serial number): radio 43, file 00",
                                      "0003 H (header, serial number): radio 21, file 41",
                                      "0005 H (header, priority channel): radio 09, file 05",
                                      "032B H (spare record, receive frequency): radio FF, file 00"}));
  // The backup's path holds the time, so the summary is compared in two parts: up to ", backup ",
  // and then, nine characters on, against out.backup.
  EXPECT_EQ(out.summary.substr(0, out.summary.find(", backup ")),
            "/dev/ttyUSB0: would be written (the radio holds a KB300V (VHF) set, as IN.RPD), serial "
            "000041, 5 addresses would change");
  EXPECT_EQ(out.summary.substr(out.summary.find(", backup ") + 9, out.backup.size()), out.backup);

  // The write itself changes just those.
  job.dry_run = false;
  job.backup_dir.clear();
  ASSERT_EQ(Run(job).status, kDone);
  std::vector<unsigned> changed;
  for (unsigned a = 0; a < radio.memory.size(); ++a)
    if (radio.memory[a] != held_[a]) changed.push_back(a);
  // Five differences lie below the limit of twenty, so the list names every address. Both lists
  // rise by address and can be compared as they are.
  std::vector<unsigned> named;
  for (const AddressDifference& d : out.differences) named.push_back(d.address);
  EXPECT_EQ(changed, named);

  // A radio the write would refuse: said as the write says it, the first
  // block alone read, status 1.
  RadioMemory uhf = held_;
  uhf[kEepModel] = 0x20;
  sim::RadioModel& other = Radio(uhf);
  job.dry_run = true;
  out = Run(job);
  EXPECT_EQ(out.status, kFailed);
  EXPECT_EQ(out.result, "wrong band");
  EXPECT_EQ(out.model, 0x20);
  EXPECT_FALSE(out.differing);
  EXPECT_EQ(other.reads, 2);
  EXPECT_EQ(other.writes, 0);
  EXPECT_EQ(other.memory, uhf);
  // --any-band: it would be written, and the verdict says over what.
  job.any_band = true;
  out = Run(job);
  EXPECT_EQ(out.status, kDone);
  EXPECT_NE(out.summary.find("(the radio holds a KB300U (UHF) set; --any-band writes IN.RPD's KB300V (VHF) set)"),
            std::string::npos)
      << out.summary;
  // any_band changes the verdict of a dry run, not the fact that nothing is written.
  EXPECT_EQ(other.memory, uhf);
}

TEST_F(BeforeWriteTest, VerifyKeepingTheSerialComparesAllButIt) {
  RadioMemory numbered = file_memory_;
  // The file's bytes 12 34 56 become 00 34 77, which reads 003477.
  numbered[kEepSerial] = 0x00;
  numbered[kEepSerial + 2] = 0x77;
  Radio(numbered);
  // The serial number is one difference, its digits decoded, among the others.
  RadioOutcome out = Run(Job(JobKind::Verify));
  EXPECT_EQ(Texts(out.differences),
            std::vector<std::string>{"serial number: radio 003477, file 123456 "
                                     "(--serial keep compares the rest)"});
  // Two bytes of the number differ, yet it counts as one address; the priority channel changed
  // below makes it two.
  EXPECT_EQ(out.errors,
            std::vector<std::string>{"/dev/ttyUSB0: the radio differs from the file at 1 address"});
  EXPECT_EQ(out.serial, "003477");
  numbered[kEepPriCh] = 9;
  Radio(numbered);
  out = Run(Job(JobKind::Verify));
  EXPECT_EQ(Texts(out.differences),
            (std::vector<std::string>{"serial number: radio 003477, file 123456 "
                                      "(--serial keep compares the rest)",
                                      "0005 H (header, priority channel): radio 09, file 05"}));
  EXPECT_EQ(out.errors.back(), "/dev/ttyUSB0: the radio differs from the file at 2 addresses");
  // Put back, so that the serial number is again the one thing that differs.
  numbered[kEepPriCh] = file_memory_[kEepPriCh];
  RadioJob keep = Job(JobKind::Verify);
  // In a verify this leaves the serial number out of the comparison.
  keep.serial = SerialFrom::Radio;
  Radio(numbered);
  out = Run(keep);
  EXPECT_EQ(out.status, kDone);
  EXPECT_TRUE(out.differences.empty());
  // Anything else still differs.
  numbered[kEepPriCh] = 9;
  Radio(numbered);
  EXPECT_EQ(Texts(Run(keep).differences),
            std::vector<std::string>{"0005 H (header, priority channel): radio 09, file 05"});
}

TEST_F(BeforeWriteTest, TheFirstTwentyDifferencesThenHowManyMore) {
  // Every answer's last three bytes wrong: the read-back differs at 609 addresses.
  sim::RadioSetup setup;
  // 203 blocks with three wrong bytes each make the 609.
  setup.faults.wrong_tail = true;
  for (bool all : {false, true}) {
    Radio(held_, setup);
    RadioJob job = Job();
    // Changes how many differences are listed; the count and the error line stay the same.
    job.all_differences = all;
    RadioOutcome out = Run(job);
    EXPECT_EQ(out.status, kFailed);
    EXPECT_EQ(out.errors, std::vector<std::string>{
                              "/dev/ttyUSB0: the radio differs from the file at 609 addresses"});
    EXPECT_EQ(out.differing, 609u);
    ASSERT_EQ(out.differences.size(), all ? 609u : 20u);
    EXPECT_EQ(DifferenceText(out.differences[0]), "0001 H (header, serial number): radio ED, file 12");
    // Six blocks give 18 differences, at offsets 1 to 3 of each; the seventh starts at 0018 H, so
    // the 19th is 0019 H and the 20th 001A H. The whole list ends at 032B H, byte 811, the last of
    // the 812.
    EXPECT_EQ(DifferenceText(out.differences.back()),
              all ? "032B H (spare record, receive frequency): radio FF, file 00"
                  : "001A H (channel 2, transmit tone): radio FF, file 00");
  }
}

// Twenty differences are the list whole: no "and 0 more"; one more is.
TEST_F(BeforeWriteTest, ExactlyTwentyDifferencesAreListedWhole) {
  // More channels than the 21 that are altered below, so each altered record belongs to a channel
  // in use.
  for (int k = 0; k < 30; ++k) data.ChBuf[static_cast<std::size_t>(k)].RxFStr = "150.0000";
  ConParaEep();
  ASSERT_EQ(SaveMemoryAsFile(MemoryOfImage(data.eepdata), Path("30.RPD")), kDone);
  RadioJob job = Job(JobKind::Verify);
  ASSERT_EQ(LoadSetFile(Path("30.RPD"), job.image), kDone);
  // The two sides of the limit: a list that just fits, and one entry too many.
  for (std::size_t differing : {20u, 21u}) {
    RadioMemory held = MemoryOfImage(job.image);
    // One byte in each of the first records is altered, the one after the record's start. For k =
    // 19, channel 20, that is 00A9 H, where the file has 00.
    for (std::size_t k = 0; k < differing; ++k) held[static_cast<std::size_t>(EepRecord(static_cast<int>(k))) + 1] = 0x0A;
    Radio(held);
    RadioOutcome out = Run(job);
    EXPECT_EQ(out.errors, std::vector<std::string>{"/dev/ttyUSB0: the radio differs from the file at " +
                                                   std::to_string(differing) + " addresses"});
    EXPECT_EQ(out.differing, differing);
    ASSERT_EQ(out.differences.size(), 20u);
    EXPECT_EQ(DifferenceText(out.differences[19]), "00A9 H (channel 20, receive tone): radio 0A, file 00");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    TellRadio(out, RadioPlaceOf(kDevice, 1, "IN.RPD"), true);
    const std::string told = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // One line for each difference listed; with 21 differences the twenty listed are followed by
    // the line that counts the rest.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), differing == 20 ? 20 : 21) << told;
    EXPECT_NE(told.find("/dev/ttyUSB0: 00A9 H (channel 20, receive tone): radio 0A, file 00\n"),
              std::string::npos);
    if (differing == 20) {
      EXPECT_EQ(told.find(" more "), std::string::npos) << told;
    } else {
      EXPECT_TRUE(told.ends_with("/dev/ttyUSB0: \u2026 and 1 more (--all-differences lists them)\n")) << told;
    }
  }
}

// Keeping the radio's serial number needs its first block read, also when
// the band is not checked and nothing is backed up.
TEST_F(BeforeWriteTest, KeepingTheSerialReadsItWhateverElseIsLeftOut) {
  RadioMemory uhf = held_;
  // Both marks of the band are set, the flag and the model byte, as in a radio that holds a UHF
  // set.
  uhf[kEepFlags] |= kUhfFlag;
  uhf[kEepModel] = 0x20;
  for (const RadioMemory* memory : {&held_, &uhf}) {
    sim::RadioModel& radio = Radio(*memory);
    RadioJob job = Job();
    // Turns the band guard off, and no backup is asked for, so the serial number is the one reason
    // left to read before writing.
    job.any_band = true;
    job.serial = SerialFrom::Radio;
    RadioOutcome out = Run(job);
    ASSERT_EQ(out.status, kDone) << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_EQ(out.serial, "654321");
    EXPECT_EQ(SerialOfMemory(radio.memory), "654321");
    // The kept serial number is put into the file's set; the flags in the radio's header are not
    // kept with it.
    EXPECT_EQ(radio.memory[kEepFlags] & kUhfFlag, 0) << "the file's band is written";
  }
}

}  // namespace
}  // namespace kb::cli
