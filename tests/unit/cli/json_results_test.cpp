// --json: the lines a script reads, each key and its type, beside the text a
// person reads of the same results.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "link/blocks.h"
#include "model/image_codec.h"
#include "model/new_set.h"
#include "platform/identity.h"
#include "platform/options.h"
#include "platform/serial.h"
#include "platform/sha256.h"
#include "sim/sim_line.h"
#include "support/command_args.h"
#include "support/fixture.h"
#include "support/drive_tree.h"
#include "support/json_lines.h"
#include "support/port_tree.h"
#include "version.h"

namespace kb::cli {
namespace {

using platform::HostSettings;
using platform::Settings;
using test::kBool;
using test::kList;
using test::kNull;
using test::kNumber;
using test::kText;
using test::TempTree;

// The column names of a channel CSV, eleven of them, ended by CR LF. Tests append rows in this
// order, so a new column here needs a value in each of those rows too.
const std::string kHeader = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n";
const std::string kPlan = kHeader + "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n";

// Runs subcommands inside the test process, with their two output streams caught as strings. The
// tree lasts for the whole test, so a file written by one Run can be the input of the next, and so
// can a simulated radio's memory file. The output does not last: out and err hold the latest run
// alone.
class JsonResults : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Settings() is assigned in place and so belongs to the process, not to the fixture. It goes
    // back to defaults before and after each test, or options left by one command line could
    // change the next test's run.
    Settings() = HostSettings{};
  }
  void TearDown() override {
    // PortsOneObjectPerPort points this variable at a tree that ends with its test body. The
    // environment is the process's, so without this line later tests would be sent to that old
    // root. Unsetting a variable that was not set does no harm.
    unsetenv("KB300_PORTS_ROOT");
    Settings() = HostSettings{};
  }
  // The command line parsed and its subcommand run as the program runs
  // it, on the headless platform: the radios' time is virtual.
  int Run(std::vector<std::string> args) {
    // A status of 0 or more from the parser is the end of the run: it is returned as the exit
    // status and no subcommand starts. A negative status means there is a command to run. Only
    // then is a new simulated line installed on the fixture's clock, so nothing held by the line
    // itself passes from one Run to the next.
    test::Called called = test::CallWithArgs(std::move(args), [this](int argc, char** argv) {
      ParsedCommandLine parsed = ParseCommandLine(argc, argv);
      if (parsed.status >= 0) return parsed.status;
      platform::InstallSerial(sim::MakeLineWithSimulator(*hl.clock));
      return parsed.command->run();
    });
    // Both strings are replaced, not added to. Whatever a test wants to know of a run must be
    // checked or copied before it calls Run again.
    out = called.out;
    err = called.err;
    return called.status;
  }
  // Only builds the path and creates nothing, so it also serves for outputs still to be written
  // and for names that must not exist.
  std::string At(const std::string& name) const { return (tree / name).string(); }

  TempTree tree;
  std::string out, err;
};

// The keys of a radio's line, for read, write and verify.
const std::vector<std::pair<std::string, unsigned>> kRadioKeys = {
    {"port", kText},         {"by_path", kText | kNull},    {"round", kNumber},
    {"file", kText},         {"serial", kText | kNull},     {"band", kText | kNull},
    {"result", kText},       {"stopped_at", kText | kNull}, {"seconds", kNumber},
    {"differences", kNumber | kNull}, {"listed", kList},    {"read_again", kNumber},
    {"backup", kText | kNull}, {"error", kText | kNull}};

// A simulated radio's memory file holding a new set of the band, or nothing.
std::string RadioFile(const TempTree& tree, const std::string& name, std::optional<char> band) {
  // Zeroed from the start: without a band the file holds nothing but zero bytes, which the
  // commands report as band "none".
  RadioMemory memory{};
  if (band) {
    // The order matters. The band is chosen before the default set is made for it, the serial
    // number is put in after the defaults, and ConParaEep comes last because MemoryOfImage looks
    // only at eepdata. A field changed after ConParaEep would not reach the memory file.
    ProgramData set;
    set.MODEL = *band;
    MakeDefaultSet("C:\\", set);
    set.SerNo = "500000";
    ConParaEep(set);
    memory = MemoryOfImage(set.eepdata);
  }
  // The string is built from a range of bytes, not from a C string, so zero bytes do not cut it
  // short. The "sim:" before the path makes it a port name that can be given to --port.
  return "sim:" + tree.File(name, std::string(memory.begin(), memory.end())).string();
}

// Three radios side by side, the middle one of the other band: a line for
// each in port order, the refused one with its reason, and the status of
// the run as without --json.
TEST_F(JsonResults, AFleetWithOneRadioRefused) {
  std::string plan = kHeader;
  // The last digit of the megahertz follows the channel: channel 1 receives on 151.0125, channel
  // 10 on 150.0125 and channel 12 on 152.0125. All twelve stay between 150 and 160, inside the VHF
  // band's 148 to 175.
  for (int ch = 1; ch <= 12; ++ch)
    plan += std::to_string(ch) + ",15" + std::to_string(ch % 10) + ".0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n";
  tree.File("plan.csv", plan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("IN.RPD"), "-q"}), 0) << err;
  const std::vector<std::string> ports = {RadioFile(tree, "a.mem", kVhf), RadioFile(tree, "b.mem", kUhf),
                                          RadioFile(tree, "c.mem", std::nullopt)};
  // Two of the three writes succeed and the status is still 1, since one refusal is enough. The
  // third radio comes after the refused one, which shows that a refusal does not stop the fleet.
  ASSERT_EQ(Run({"write", At("IN.RPD"), "--port", ports[0], "--port", ports[1], "--port", ports[2],
                 "--serial", "41", "--json"}),
            1);
  EXPECT_EQ(err, "") << "the person's text is for a terminal";
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 3u) << out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    test::ExpectKeys(lines[i], kRadioKeys);
    EXPECT_EQ(lines[i]["port"], ports[i]);
    EXPECT_TRUE(lines[i]["by_path"].is_null());
    EXPECT_EQ(lines[i]["round"], 1);
    EXPECT_EQ(lines[i]["file"], At("IN.RPD"));
    EXPECT_EQ(lines[i]["read_again"], 0);
    EXPECT_TRUE(lines[i]["backup"].is_null());
  }
  EXPECT_EQ(lines[0]["result"], "verified");
  // The number given as 41 is padded to six digits and counts up only for radios that are written.
  // The first gets 000041, the refused one gets null and uses up nothing, and the third gets
  // 000042.
  EXPECT_EQ(lines[0]["serial"], "000041");
  EXPECT_EQ(lines[0]["band"], "VHF");
  EXPECT_EQ(lines[0]["differences"], 0);
  EXPECT_TRUE(lines[0]["error"].is_null());
  EXPECT_EQ(lines[1]["result"], "wrong band");
  EXPECT_TRUE(lines[1]["serial"].is_null());
  EXPECT_EQ(lines[1]["band"], "UHF");
  EXPECT_TRUE(lines[1]["differences"].is_null());
  EXPECT_EQ(lines[1]["error"], ports[1] + ": the radio holds a KB300U (UHF) set; " + At("IN.RPD") +
                                   " is a KB300V (VHF) set (--any-band writes it anyway)");
  // A radio without a band cannot be of the wrong one, so it is written. Its "none" is what it
  // held before the write; by the time the line is printed it holds a VHF set.
  EXPECT_EQ(lines[2]["result"], "verified");
  EXPECT_EQ(lines[2]["serial"], "000042");
  EXPECT_EQ(lines[2]["band"], "none");

  // verify: the differences counted, the first listed, where they are.
  const std::string blank = RadioFile(tree, "d.mem", std::nullopt);
  // A fourth, blank radio is needed here, as c.mem was written above and would now match the file.
  ASSERT_EQ(Run({"verify", At("IN.RPD"), "--port", blank, "--json"}), 1);
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  test::ExpectKeys(lines[0], kRadioKeys);
  EXPECT_EQ(lines[0]["result"], "differs");
  ASSERT_TRUE(lines[0]["differences"].is_number());
  // There must be more than 20 differences, or the list of exactly 20 below would not show that it
  // is cut off.
  EXPECT_GT(lines[0]["differences"].get<int>(), 20);
  ASSERT_EQ(lines[0]["listed"].size(), 20u);
  // The list goes by address. The file's serial number is all zeros, as is the blank radio's, so
  // the header first differs at the priority channel, address 0005.
  EXPECT_EQ(lines[0]["listed"][0].dump(),
            R"({"address":"0005","place":"header, priority channel","radio":"00","file":"01"})");
  EXPECT_EQ(lines[0]["band"], "none");
  // Taken from "differences", which counts them all even where "listed" stops at 20. The runs
  // below are measured against it: the full list must have this length, and the text must give
  // this number less 20 as left out.
  const std::size_t all = lines[0]["differences"].get<std::size_t>();
  ASSERT_EQ(Run({"verify", At("IN.RPD"), "--port", blank, "--json", "--all-differences"}), 1);
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0]["listed"].size(), all);
  // The same differences for a person: the first 20 by port, then how many more.
  ASSERT_EQ(Run({"verify", At("IN.RPD"), "--port", blank}), 1);
  EXPECT_EQ(out.substr(0, out.find('\n')),
            blank + ": 0005 H (header, priority channel): radio 00, file 01");
  // 21 lines: the 20 differences and the one that says how many more there are.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 21);
  EXPECT_NE(out.find(blank + ": \u2026 and " + std::to_string(all - 20) + " more (--all-differences lists them)\n"),
            std::string::npos)
      << out;
  // Compared whole, so progress and the closing count are all that standard error may hold. The
  // differences themselves go to standard output, where they can be piped.
  EXPECT_EQ(err, "kb300prog: " + blank + ": verifying\n" +
                 "kb300prog: " + blank + ": the radio differs from the file at " + std::to_string(all) +
                     " addresses\n");

  // read: the band and serial number of the set read.
  ASSERT_EQ(Run({"read", At("out.rpd"), "--port", ports[1], "--json"}), 0) << err;
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  test::ExpectKeys(lines[0], kRadioKeys);
  EXPECT_EQ(lines[0]["result"], "read");
  EXPECT_EQ(lines[0]["file"], At("out.rpd"));
  EXPECT_EQ(lines[0]["band"], "UHF");
  EXPECT_EQ(lines[0]["serial"], "500000");
  EXPECT_TRUE(lines[0]["differences"].is_null());
}

// write --dry-run over a fleet: each radio read and what the write would do
// said, the memory files, the backup directory and the log left as they
// were; status 1 as one radio would be refused.
TEST_F(JsonResults, ADryRunOfAFleetChangesNothing) {
  tree.File("plan.csv", kPlan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("IN.RPD"), "-q"}), 0) << err;
  const std::vector<std::string> ports = {RadioFile(tree, "a.mem", kVhf), RadioFile(tree, "b.mem", kUhf)};
  // Copies taken before any run, to compare with the files after all three dry runs.
  const std::string a = TempTree::Read(tree / "a.mem"), b = TempTree::Read(tree / "b.mem");
  // One argument list for both forms, so that --json is the only thing that differs between the
  // two runs.
  const std::vector<std::string> args = {"write", At("IN.RPD"), "--port", ports[0], "--port", ports[1],
                                         "--dry-run", "--serial", "41", "--backup", At("backups"),
                                         "--log", At("fleet.csv")};
  std::vector<std::string> json = args;
  json.push_back("--json");
  ASSERT_EQ(Run(json), 1);
  EXPECT_EQ(err, "");
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  for (const auto& line : lines) test::ExpectKeys(line, kRadioKeys);
  EXPECT_EQ(lines[0]["result"], "would write");
  EXPECT_EQ(lines[0]["serial"], "000041");
  EXPECT_EQ(lines[0]["band"], "VHF");
  EXPECT_GT(lines[0]["differences"].get<int>(), 0);
  EXPECT_GT(lines[0]["differences"].get<int>(), 20);
  EXPECT_EQ(lines[0]["listed"].size(), 20u) << "the first 20, as for a write";
  // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
  // The backup is named after the serial number the radio holds, 500000, and not after the 000041
  // it would be given, since the backup keeps the old contents.
  EXPECT_EQ(lines[0]["backup"].get<std::string>().rfind(At("backups") + "/500000-", 0), 0u) << lines[0].dump();
  EXPECT_EQ(lines[1]["result"], "wrong band");
  EXPECT_TRUE(lines[1]["serial"].is_null());
  EXPECT_TRUE(lines[1]["backup"].is_null());

  // For a person: the differences on standard output, what would happen
  // on standard error.
  ASSERT_EQ(Run(args), 1);
  // The serial number is stored two digits to a byte, so 500000 begins with the byte 50 at address
  // 0001. That is the first difference, ahead of the priority channel seen against a blank radio.
  EXPECT_EQ(out.rfind(ports[0] + ": 0001 H (header, serial number): radio 50, file 00\n", 0), 0u) << out;
  EXPECT_NE(err.find("kb300prog: " + ports[0] + ": would be written (the radio holds a KB300V (VHF) set, as " +
                     At("IN.RPD") + "), serial 000041, "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("kb300prog: " + ports[1] + ": the radio holds a KB300U (UHF) set;"), std::string::npos) << err;

  // Every radio would be written: status 0.
  ASSERT_EQ(Run({"write", At("IN.RPD"), "--port", ports[0], "--dry-run", "-q"}), 0) << err;
  EXPECT_EQ(TempTree::Read(tree / "a.mem"), a);
  EXPECT_EQ(TempTree::Read(tree / "b.mem"), b);
  // Neither may even be created: an empty directory or a log with only its header would already be
  // a change.
  EXPECT_FALSE(std::filesystem::exists(tree / "backups"));
  EXPECT_FALSE(std::filesystem::exists(tree / "fleet.csv"));
}

// The log names the file by its digest, of every byte read (bytes after
// its last entry too, which the set does not take), and the version, the
// user and the host; verify's rows alike.
TEST_F(JsonResults, TheLogRecordsWhichFileWentIntoWhichRadio) {
  tree.File("plan.csv", kPlan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("IN.RPD"), "-q"}), 0) << err;
  // The bytes are kept in a variable because the digest expected below must cover the notes too.
  // The space after \x1a ends the escape; a hex digit there would be taken into it.
  const std::string bytes = TempTree::Read(tree / "IN.RPD") + "\x1a trailing notes";
  tree.File("IN.RPD", bytes);
  const std::string port = RadioFile(tree, "a.mem", kVhf);
  ASSERT_EQ(Run({"write", At("IN.RPD"), "--port", port, "--log", At("log.csv"), "-q"}), 0) << err;
  ASSERT_EQ(Run({"verify", At("IN.RPD"), "--port", port, "--log", At("log.csv"), "-q"}), 0) << err;
  const std::string log = TempTree::Read(tree / "log.csv");
  // The last four columns, the same in both rows. User and host come from the platform functions,
  // so the test holds on whatever machine it runs.
  const std::string tail = "," + platform::Sha256Hex(bytes) + "," + KB_VERSION + "," + platform::ThisUser() +
                           "," + platform::HostName() + "\n";
  std::vector<std::string> rows;
  // Cuts the log after each newline and keeps the newline in the row, so that ends_with can check
  // the end of the line as well. Text after the last newline would be dropped.
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(log.substr(at, end - at + 1));
  // One header and two rows: the second run adds to the log without writing the header again.
  ASSERT_EQ(rows.size(), 3u) << log;
  EXPECT_EQ(rows[0], "time,port,file,result,stopped_at,seconds,serial,backup,read_again,by_path,sha256,version,"
                     "user,host\n");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // With the comma that begins tail this reads ",0,,": read_again is 0, by_path is empty, and
    // the digest follows.
    EXPECT_TRUE(rows[i].ends_with(",0," + tail)) << rows[i] << " without a by-path name";
    // Starts at the port, since the time before it changes from run to run. A write that was read
    // back and a verify both end as "verified".
    EXPECT_NE(rows[i].find("," + port + "," + At("IN.RPD") + ",verified,"),
              std::string::npos)
        << rows[i];
  }
}

// check: one object per port, in port order; a port that fails says at
// which step.
TEST_F(JsonResults, CheckOneObjectPerPort) {
  const std::string good = RadioFile(tree, "a.mem", kUhf);
  const std::string missing = At("no-such-tty");
  ASSERT_EQ(Run({"check", "--port", good, "--json"}), 0) << err;
  EXPECT_EQ(err, "");
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  // The types are bits, so kText | kNull lets a value be either. The same list serves for a port
  // that passes and one that fails: a script finds every key in both, with null where nothing was
  // learned.
  const std::vector<std::pair<std::string, unsigned>> keys = {
      {"port", kText},   {"device", kText | kNull}, {"by_path", kText | kNull}, {"serial", kText | kNull},
      {"band", kText | kNull}, {"result", kText},   {"steps", kList},            {"line", test::kObject | kNull},
      {"error", kText | kNull}};
  test::ExpectKeys(lines[0], keys);
  EXPECT_EQ(lines[0]["port"], good);
  EXPECT_EQ(lines[0]["result"], "passed");
  EXPECT_EQ(lines[0]["serial"], "500000");
  EXPECT_EQ(lines[0]["band"], "UHF");
  EXPECT_TRUE(lines[0]["error"].is_null());
  // ASSERT and not EXPECT, so that a wrong count stops here and prints the object before its steps
  // are gone through.
  ASSERT_EQ(lines[0]["steps"].size(), 6u) << lines[0].dump();
  for (const auto& step : lines[0]["steps"])
    test::ExpectKeys(step, {{"name", kText}, {"passed", kBool}, {"text", kText}});
  test::ExpectKeys(lines[0]["line"], {{"exchanges", kNumber}, {"missing", kNumber}, {"short", kNumber},
                                      {"differing", kNumber}, {"fastest_ms", kNumber}, {"median_ms", kNumber},
                                      {"slowest_ms", kNumber}, {"cut_short", kBool}});
  EXPECT_EQ(lines[0]["line"]["exchanges"], 200);

  // The failing port is named first, so the second line also shows that the check goes on to the
  // next port. One failure makes the status 1.
  ASSERT_EQ(Run({"check", "--port", missing, "--port", good, "--json"}), 1);
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  test::ExpectKeys(lines[0], keys);
  EXPECT_EQ(lines[0]["port"], missing);
  EXPECT_EQ(lines[0]["result"], "failed");
  // Null and not an object of zeros: the port was never opened, so there are no measurements to
  // give.
  EXPECT_TRUE(lines[0]["line"].is_null());
  EXPECT_TRUE(lines[0]["band"].is_null());
  // The error begins with the name of the step that failed, then the system's reason. Only the
  // beginning is compared.
  EXPECT_EQ(lines[0]["error"].get<std::string>().rfind("device: No such file or directory", 0), 0u) << lines[0].dump();
  EXPECT_EQ(lines[1]["result"], "passed");
}

TEST_F(JsonResults, PortsOneObjectPerPort) {
  test::PortTree ports;
  // The last argument lets the value replace one already set. The variable must be in place before
  // Run, which looks for ports under this root instead of the machine's own.
  setenv("KB300_PORTS_ROOT", ports.root().c_str(), 1);
  ports.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", "", "usb-FTDI_A-if00-port0",
                "pci-0000:00:14.0-usb-0:2:1.0-port0");
  ports.BuiltInPort("ttyS0");
  ASSERT_EQ(Run({"ports", "--json"}), 0) << err;
  EXPECT_EQ(err, "");
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  for (const auto& port : lines) {
    test::ExpectKeys(port, {{"device", kText},
                            {"by_id", kText | kNull},
                            {"by_path", kText | kNull},
                            {"driver", kText | kNull},
                            {"usb_id", kText | kNull},
                            {"product", kText | kNull},
                            {"present", kBool},
                            {"may_open", kBool},
                            {"group", kText | kNull},
                            {"holders", kList}});
  }
  const std::string dev = ports.root() + "/dev/";
  // The built-in port was added after the USB one and yet comes first, so the output does not
  // follow the order of adding.
  EXPECT_EQ(lines[0]["device"], dev + "ttyS0");
  EXPECT_TRUE(lines[0]["by_path"].is_null());
  EXPECT_TRUE(lines[0]["usb_id"].is_null());
  EXPECT_EQ(lines[1]["device"], dev + "ttyUSB0");
  EXPECT_EQ(lines[1]["by_path"], dev + "serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
  EXPECT_EQ(lines[1]["usb_id"], "0403:6001");
  EXPECT_EQ(lines[1]["product"], "FT232R USB UART");

  // The same ports for a person.
  ASSERT_EQ(Run({"ports"}), 0);
  // Columns are set apart by at least two spaces, so the text before the first pair is the device
  // name, here that of the first line.
  EXPECT_EQ(out.substr(0, out.find("  ")), dev + "ttyS0");
}

TEST_F(JsonResults, DiffOneObjectPerDifference) {
  tree.File("plan.csv", kPlan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("set.rpd"), "-q"}), 0) << err;
  // Against kPlan this row empties TxFreq, drops TxTone, turns Scan off and turns TxInhibit on.
  // The other columns are alike, which gives the four lines expected, in the order of the columns.
  tree.File("changed.csv", kHeader + "1,150.0125,,67.0,None,12.5,Off,Off,Off,Off,On\r\n");
  // The two sides may be of different formats, here a programming file and a CSV. Status 1 means
  // that they differ.
  ASSERT_EQ(Run({"diff", At("set.rpd"), At("changed.csv"), "--json"}), 1) << err;
  EXPECT_EQ(err, "");
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 4u) << out;
  for (const auto& d : lines)
    test::ExpectKeys(d, {{"channel", kNumber | kNull}, {"field", kText}, {"a", kText}, {"b", kText}});
  // An empty cell is the empty string, not null; null is kept for a channel that does not apply.
  EXPECT_EQ(lines[0].dump(), R"({"channel":1,"field":"TxFreq","a":"150.0125","b":""})");
  EXPECT_EQ(lines[1]["field"], "TxTone");
  EXPECT_EQ(lines[2]["field"], "Scan");
  EXPECT_EQ(lines[3]["field"], "TxInhibit");

  // A radio-wide option has no channel.
  ASSERT_EQ(Run({"export", At("set.rpd"), "-o", At("home.json")}), 0) << err;
  std::string json = TempTree::Read(tree / "home.json");
  std::size_t home = json.find("\"HomeChannel\": ");
  ASSERT_NE(home, std::string::npos) << json;
  // Replaces from the key up to the comma after its value and leaves the comma, so the text is
  // still JSON. This holds as long as the value has no comma in it and another key follows.
  json.replace(home, json.find(',', home) - home, "\"HomeChannel\": 7");
  tree.File("home.json", json);
  ASSERT_EQ(Run({"diff", At("set.rpd"), At("home.json"), "--json"}), 1) << err;
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_TRUE(lines[0]["channel"].is_null());
  EXPECT_EQ(lines[0]["field"], "home channel");

  // The same sets: no line, status 0. A side that cannot be read: no line,
  // and what is wrong said on standard error all the same.
  ASSERT_EQ(Run({"diff", At("set.rpd"), At("set.rpd"), "--json"}), 0);
  EXPECT_EQ(out + err, "");
  // Status 3 keeps a side that cannot be read apart from sets that differ, which is 1.
  ASSERT_EQ(Run({"diff", At("set.rpd"), At("none.csv"), "--json"}), 3);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "kb300prog: " + At("none.csv") + ": No such file or directory\n");
}

TEST_F(JsonResults, ImportOneObjectWrittenOrNot) {
  const std::vector<std::pair<std::string, unsigned>> keys = {
      {"input", kText},       {"output", kText},   {"result", kText}, {"channels", kNumber | kNull},
      {"band", kText | kNull}, {"left_out", kNumber}, {"problems", kList}, {"notes", kList},
      {"error", kText | kNull}};
  tree.File("plan.csv", kPlan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("set.rpd"), "--json"}), 0) << err;
  EXPECT_EQ(err, "") << "the result line is the JSON line's";
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  test::ExpectKeys(lines[0], keys);
  // Compared as text, so the order of the keys counts as well as their values. The paths are put
  // in unescaped, which is right only while the temporary directory's name has no character that
  // JSON escapes.
  EXPECT_EQ(lines[0].dump(), R"({"input":")" + At("plan.csv") + R"(","output":")" + At("set.rpd") +
                                 R"(","result":"written","channels":1,"band":"VHF","left_out":0,)"
                                 R"("problems":[],"notes":[],"error":null})");

  // Refused: the problems as values, the reason as the error; the status
  // as without --json.
  tree.File("bad.csv", kPlan + "2,190,,None,None,25,Off,Off,On,Off,Off\r\n");
  ASSERT_EQ(Run({"import", At("bad.csv"), "-o", At("bad.rpd"), "--json"}), 3);
  EXPECT_EQ(err, "");
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  test::ExpectKeys(lines[0], keys);
  EXPECT_EQ(lines[0]["result"], "not written");
  EXPECT_TRUE(lines[0]["channels"].is_null());
  EXPECT_TRUE(lines[0]["band"].is_null());
  ASSERT_EQ(lines[0]["problems"].size(), 1u);
  // The raw string has the delimiter j because its text contains a parenthesis followed by a
  // quote, after "MHz", which would end a plain R"( )" literal there.
  EXPECT_EQ(lines[0]["problems"][0].dump(),
            R"j({"line":3,"column":"RxFreq","text":"190.0000 MHz is outside the band of the KB300V (148-175 MHz)"})j");
  EXPECT_EQ(lines[0]["error"], At("bad.csv") + ": 1 problem; " + At("bad.rpd") +
                                   " not written (--skip-bad writes the rest)");

  // --skip-bad: written, with what was left out.
  ASSERT_EQ(Run({"import", At("bad.csv"), "-o", At("bad.rpd"), "--json", "--skip-bad"}), 0);
  lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0]["result"], "written");
  EXPECT_EQ(lines[0]["left_out"], 1);
  // The problem is still listed although the import succeeded and "error" is null, so a script
  // must look at left_out or problems to learn that a row is missing.
  EXPECT_EQ(lines[0]["problems"].size(), 1u);
  EXPECT_TRUE(lines[0]["error"].is_null());
}

// A name's bytes reach the script as they are, escaped so that none acts
// on a terminal; a byte that is no UTF-8 becomes U+FFFD.
TEST_F(JsonResults, OutsideTextIsEscapedNotLost) {
  // The bytes c3 a4 are a valid two-byte character, 1b to 07 is a sequence that sets a terminal's
  // title, and ff cannot occur in UTF-8.
  std::string name = "pl\xc3\xa4n\x1b]0;x\x07\xff.csv";
  tree.File(name, kPlan);
  ASSERT_EQ(Run({"import", At(name), "-o", At("set.rpd"), "--json"}), 0) << err;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  auto lines = test::JsonLines(out);
  ASSERT_EQ(lines.size(), 1u);
  // Once parsed, the escape and bell characters are back as they were. Only the ff is changed, to
  // ef bf bd, the UTF-8 form of U+FFFD, so this path no longer names the file on disk.
  EXPECT_EQ(lines[0]["input"], At("pl\xc3\xa4n\x1b]0;x\x07\xef\xbf\xbd.csv"));
  EXPECT_NE(out.find("pl\\u00e4n\\u001b]0;x\\u0007\\ufffd.csv"), std::string::npos) << out;
}

TEST_F(JsonResults, ImportToStandardOutputTakesNoJson) {
  tree.File("plan.csv", kPlan);
  // With "-o -" the set itself goes to standard output, where a JSON line would be mixed in with
  // it. The pair is refused with status 2 before anything is printed there.
  EXPECT_EQ(Run({"import", At("plan.csv"), "-o", "-", "--json"}), 2);
  EXPECT_NE(err.find("-o - and --json"), std::string::npos) << err;
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace kb::cli
