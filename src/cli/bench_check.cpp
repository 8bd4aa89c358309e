/*
 * Tests one port in steps that build on each other, from the device's facts to the line's measured
 * quality, and carries the result between processes as text. CheckBench runs the steps in order
 * and stops at the first failure; each records its finding through Steps and returns whether it
 * passed. From the open step on, the checks share the link layer's global modem and
 * link_check_seen, so a process can check only one port at a time. BenchCheckLines and
 * TakeBenchCheckLine are two halves of one line format and must change together.
 */
#include "cli/bench_check.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "cli/before_write.h"
#include "cli/set_file.h"
#include "link/blocks.h"
#include "link/framing.h"
#include "link/port.h"
#include "link/port_messages.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "platform/serial_ports.h"
#include "platform/signals.h"
#include "platform/std_streams.h"
#include "platform/text.h"
#include "platform/visible_text.h"
#include "sim/sim_line.h"

namespace kb::cli {
namespace {

// Polled by both the block read and the line measurement, so that a termination signal ends them
// early.
bool Stopped() { return platform::PendingTermination() != 0; }

// The message's text after "DEVICE: ".
std::string Reason(const std::string& line, const std::string& device) {
  // The port already heads the report, so "DEV: busy" for device DEV becomes "busy". A line
  // without that head is returned whole.
  const std::string head = device + ": ";
  return line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : line;
}

// Pass returns true and Fail false, so a check can record its step and return the verdict in one
// statement. It holds a reference to the BenchCheck, which must outlive it.
class Steps {
 public:
  explicit Steps(BenchCheck& check) : check_(check) {}
  bool Pass(std::string name, std::string text) { return Add(std::move(name), true, std::move(text)); }
  bool Fail(std::string name, std::string text) { return Add(std::move(name), false, std::move(text)); }

 private:
  bool Add(std::string name, bool passed, std::string text) {
    check_.steps.push_back({std::move(name), passed, std::move(text)});
    return passed;
  }
  BenchCheck& check_;
};

// Rounds to the nearest millisecond: 15499 us gives 15 ms, 15500 us gives 16 ms.
std::string Milliseconds(std::int64_t us) { return std::to_string((us + 500) / 1000) + " ms"; }

// "ftdi_sio, USB 0403:6001 "FT232R USB UART", /dev/serial/by-id/..., /dev/serial/by-path/..."
std::string PortFacts(const platform::DeviceFacts& facts) {
  std::string text;
  auto add = [&](const std::string& fact) {
    if (!fact.empty()) text += (text.empty() ? "" : ", ") + fact;
  };
  // The node is listed only when it differs from the path given, as it would otherwise repeat the
  // name already shown. Empty facts drop out together with their comma.
  add(facts.node != facts.path ? facts.node : "");
  add(facts.driver);
  if (!facts.usb_id.empty())
    add("USB " + facts.usb_id + (facts.product.empty() ? "" : " \"" + facts.product + "\""));
  add(facts.by_id);
  add(facts.by_path);
  return text;
}

constexpr const char* kListHint = "name the cable's port (kb300prog ports lists them)";

// The device's facts; false when it cannot be a programming cable's port.
bool CheckDevice(const std::string& device, const platform::DeviceFacts& facts, Steps& steps) {
  using platform::DeviceKind;
  auto not_a_port = [&](const std::string& what) {
    return steps.Fail("device", what + ", not a serial port: " + kListHint);
  };
  switch (facts.kind) {
    case DeviceKind::kMissing: {
      // Without a recorded error the device is reported as ENOENT, so the message still has a
      // reason to give.
      platform::OpenError missing(facts.error ? facts.error : ENOENT,
                                  platform::ErrorText(facts.error ? facts.error : ENOENT));
      return steps.Fail("device", Reason(OpenFailureMessage(device, missing).line, device));
    }
    case DeviceKind::kSerialPort: {
      std::string facts_text = PortFacts(facts);
      return steps.Pass("device", "a serial port" + (facts_text.empty() ? "" : ": " + facts_text));
    }
    case DeviceKind::kPseudoTerminal:
      return steps.Pass("device", "a pseudo-terminal, as a simulated radio's line is (kb300-radiosim)");
    case DeviceKind::kConsole: return not_a_port("a console or virtual terminal");
    case DeviceKind::kOwnTerminal: return not_a_port("the terminal this program runs in");
    case DeviceKind::kRegularFile: return not_a_port("a regular file");
    case DeviceKind::kDirectory: return not_a_port("a directory");
    case DeviceKind::kOtherDevice: return not_a_port("a device");
    case DeviceKind::kOther: return not_a_port("a FIFO or a socket");
  }
  // Every listed kind returns above; this covers a value outside the enumerators.
  return false;
}

std::string Holders(const std::vector<platform::PortHolder>& holders) {
  std::string text;
  for (const auto& h : holders) text += (text.empty() ? "" : ", ") + platform::HolderText(h);
  return text;
}

// Permission is judged before use by others. A program that holds the port fails the step, while a
// daemon found for a USB adaptor only adds advice to a step that passes.
bool CheckAccess(const platform::DeviceFacts& facts, Steps& steps) {
  if (!facts.may_open) return steps.Fail("access", Reason(PermissionMessage(facts).line, facts.path));
  if (!facts.holders.empty())
    return steps.Fail("access", "in use by " + Holders(facts.holders) +
                                    ": end that program, or let it close the port, first");
  std::string text = "you may open it, and no other program has it";
  if (!facts.usb_id.empty())
    for (const auto& daemon : facts.daemons) text += "; " + DaemonAdvice(daemon);
  return steps.Pass("access", text);
}

// On success the port stays open in the global modem for the steps that follow, and CheckBench
// closes it. The device name has to be set before Init_modem opens it.
bool CheckOpen(const std::string& device, Steps& steps) {
  Port_init(1, 9600, 0, 0, 3);
  modem.device = device;
  if (!Init_modem()) return steps.Fail("open", Reason(modem.open_line, device));
  std::string text = "opened and locked for this program alone, 9600 baud 8N1";
  switch (platform::Serial().low_latency()) {
    case platform::LowLatency::kNoMode: break;
    case platform::LowLatency::kOn: text += ", low latency on"; break;
    case platform::LowLatency::kOff:
      text += ", low latency off (the driver refused it): answers wait for the adaptor's "
              "latency timer, 16 ms on FTDI chips";
      break;
  }
  return steps.Pass("open", text);
}

// A radio that answers through an echo that differs is asked a few times
// more: one flipped echo on a noisy line is the line step's to count.
constexpr int kEchoChecks = 5;

// The command line's own link check: the adaptor's echo first, then the
// radio. The transfers skip the echo by its count, so a radio may answer
// through an echo that always differs; the check fails it all the same.
bool CheckLinkCheck(const std::string& device, Steps& steps) {
  bool answered = PatientLinkCheck();
  // Copied after each check, because both the retry test and the messages below need what the
  // latest check saw.
  LinkCheckSeen seen = link_check_seen;
  // Counting the first check, at most five are made. Only a differing echo with an answering radio
  // is tried again; a right echo or a silent radio ends the loop.
  for (int i = 1; answered && seen.echo == EchoSeen::Differs && i < kEchoChecks; ++i) {
    answered = PatientLinkCheck();
    seen = link_check_seen;
  }
  // The echo is judged before the radio's answer, so a bad echo fails its own step even when the
  // radio answered.
  if (seen.echo != EchoSeen::Right) return steps.Fail("echo", Reason(NoAnswerReason(device, seen), device));
  steps.Pass("echo", "the adaptor echoes what is sent");
  if (!answered) return steps.Fail("radio", Reason(NoAnswerReason(device, seen), device));
  return steps.Pass("radio", "the radio answers the link check");
}

std::string BandText(const RadioMemory& memory) {
  EepEntry model = EntryText(EntryForm(kEepModel), memory[kEepModel]);
  if (model == kNoModel) return "never programmed";
  if (model == kModelVhf || model == kModelUhf) return BandName(model);
  return "model byte " + platform::HexText(memory[kEepModel], 2) + "h, neither band";
}

bool CheckFirstBlock(const std::string& device, Steps& steps, BenchCheck& check) {
  RadioMemory memory{};
  TransferHooks hooks;
  hooks.stop = Stopped;
  hooks.rules = LinkRules::CommandLine;
  // With 0 as the last block, only the first block is read; the rest of memory stays zero and must
  // not be used.
  TransferResult r = ReadBlocksUpTo(0, memory, hooks);
  if (r.end == TransferEnd::Disconnected)
    return steps.Fail("first block", Reason(DisconnectedMessage(device).line, device));
  if (r.end != TransferEnd::Complete)
    return steps.Fail("first block", r.never_same ? "block 0000 H never read the same twice: the line is damaged"
                                                  : "block 0000 H could not be read: the radio stopped answering");
  // Set only after a complete read, so an empty model means that the first block was never read.
  check.model = memory[kEepModel];
  check.serial = SerialOfMemory(memory);
  return steps.Pass("first block", BandText(memory) + ", serial number " + check.serial);
}

std::string QualityFigures(const LineQuality& q) {
  std::string text = std::to_string(q.exchanges) + " exchanges";
  // The breakdown appears only when some exchange failed, and the timings below only when a round
  // trip above zero was measured.
  if (q.failed() > 0)
    text += " (missing " + std::to_string(q.missing) + ", short " + std::to_string(q.short_answers) +
            ", differing " + std::to_string(q.differing) + ")";
  if (q.slowest_us > 0)
    text += ", round trip " + Milliseconds(q.median_us) + " (" +
            std::to_string((q.fastest_us + 500) / 1000) + " to " + Milliseconds(q.slowest_us) + ")";
  return text;
}

bool CheckLine(Steps& steps, BenchCheck& check) {
  LineQuality q = MeasureLine(kQualityExchanges, Stopped);
  // Stored before the verdict, so the figures are kept for a failed or interrupted line too.
  check.quality = q;
  // Tested before the verdict, because a measurement stopped early may have no failed exchange and
  // would otherwise pass as a full one.
  if (Stopped()) return steps.Fail("line", "interrupted after " + QualityFigures(q));
  if (q.failed() == 0 && !q.cut_short) return steps.Pass("line", "clean, " + QualityFigures(q));
  std::string verdict = std::to_string(q.failed()) + " of " + std::to_string(q.exchanges) +
                        " exchanges failed: a loose plug, a long cable or a failing adaptor";
  if (q.cut_short) verdict += "; the radio stopped answering";
  return steps.Fail("line", verdict + "; " + QualityFigures(q));
}

}  // namespace

// The line step is the last one, so a check that ended earlier is not clean even if each step it
// recorded passed. This covers a child whose output broke off. The name compared here must stay
// the one CheckLine records.
bool BenchCheck::clean() const {
  if (steps.empty() || steps.back().name != "line") return false;
  for (const auto& step : steps)
    if (!step.passed) return false;
  return true;
}

BenchCheck CheckBench(const std::string& port) {
  BenchCheck check;
  check.port = port;
  Steps steps(check);
  std::string device = port;
  if (device == kAutoDevice) {
    PortMessage why;
    auto found = AutoDevice(why);
    if (!found) {
      // The device is still "auto" here, so that is the head cut from the message; check.device
      // stays empty, as no port was found.
      steps.Fail("device", Reason(why.line, device));
      return check;
    }
    device = *found;
  }
  check.device = device;
  // The simulator has no device node, so the device and access checks are skipped; opening and all
  // later steps run as for a real port.
  if (sim::IsSimulatorName(device)) {
    std::string file = sim::MemoryFileOf(device);
    steps.Pass("device", "the simulated radio in this program" +
                             (file.empty() ? std::string() : ", its memory in " + file));
  } else {
    platform::DeviceFacts facts = platform::LookAtDevice(device);
    check.by_path = facts.by_path;
    if (!CheckDevice(device, facts, steps) || !CheckAccess(facts, steps)) return check;
  }
  if (!CheckOpen(device, steps)) return check;
  // The line is measured only after the first block was read. Whatever the outcome, control comes
  // to Close_modem, so the opened port is released.
  if (CheckLinkCheck(device, steps) && CheckFirstBlock(device, steps, check)) CheckLine(steps, check);
  Close_modem();
  return check;
}

std::string BenchCheckLines(const BenchCheck& check) {
  // A step's text may hold a device name as given: made visible, it holds
  // no line break of its own. What the steps found follows as "I key\tvalue".
  std::string out;
  for (const auto& step : check.steps)
    out += std::string(step.passed ? "P " : "F ") + step.name + "\t" + platform::VisibleText(step.text) + "\n";
  auto found = [&](const char* key, const std::string& value) {
    out += std::string("I ") + key + "\t" + platform::VisibleText(value) + "\n";
  };
  // Device, by_path and serial are sent even when empty. Model and quality are sent only when set,
  // so that the reader leaves them unset as well. The model goes as a decimal number: 5A hex is
  // sent as 90.
  found("device", check.device);
  found("by_path", check.by_path);
  if (check.model) found("model", std::to_string(*check.model));
  found("serial", check.serial);
  if (const auto& q = check.quality) {
    std::ostringstream figures;
    figures << q->exchanges << ' ' << q->missing << ' ' << q->short_answers << ' ' << q->differing << ' '
            << q->fastest_us << ' ' << q->median_us << ' ' << q->slowest_us << ' ' << q->cut_short;
    found("quality", figures.str());
  }
  return out;
}

// The first tab ends the name, since a name such as "first block" contains a blank; later tabs
// belong to the value. A rejected line leaves the check as it was.
bool TakeBenchCheckLine(std::string_view line, BenchCheck& check) {
  if (line.size() < 2 || (line[0] != 'P' && line[0] != 'F' && line[0] != 'I') || line[1] != ' ') return false;
  std::string_view rest = line.substr(2);
  std::size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return false;
  std::string key(rest.substr(0, tab)), value(rest.substr(tab + 1));
  if (line[0] != 'I') {
    check.steps.push_back({key, line[0] == 'P', value});
    return true;
  }
  if (key == "device") {
    check.device = value;
  } else if (key == "by_path") {
    check.by_path = value;
  } else if (key == "model") {
    check.model = static_cast<std::uint8_t>(std::atoi(value.c_str()));
  } else if (key == "serial") {
    check.serial = value;
  } else if (key == "quality") {
    std::istringstream figures(value);
    // Read into a local first, so a line with too few figures does not leave half a measurement in
    // the check. The order must match the one BenchCheckLines writes.
    LineQuality q;
    if (!(figures >> q.exchanges >> q.missing >> q.short_answers >> q.differing >> q.fastest_us >>
          q.median_us >> q.slowest_us >> q.cut_short))
      return false;
    check.quality = q;
  } else {
    return false;
  }
  return true;
}

// Both verdict words have the same length, so the step names line up.
std::vector<std::string> BenchCheckText(const BenchCheck& check) {
  std::vector<std::string> lines{check.port};
  for (const auto& step : check.steps)
    lines.push_back(std::string(step.passed ? "  passed  " : "  failed  ") + step.name + ": " + step.text);
  return lines;
}

}  // namespace kb::cli
