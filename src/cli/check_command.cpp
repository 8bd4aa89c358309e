// kb300prog check: tests the bench, port by port: the device, who may open
// it, the open port, the adaptor's echo, the radio, its first block and the
// line's quality. Several ports are checked side by side, each in a process
// of its own; their blocks of lines come in the order of the ports.
#include <CLI/CLI.hpp>

#include <signal.h>

#include "cli/bench_check.h"
#include "cli/commands.h"
#include "cli/link_options.h"
#include "cli/messages.h"
#include "cli/results.h"
#include "platform/children.h"
#include "platform/signals.h"
#include "platform/write_all.h"

namespace kb::cli {
namespace {

LinkOptions options;

struct Checking {
  platform::Child child;
  std::string buffer;
};

// Each port in a child of its own, all at once; their checks read back.
std::vector<BenchCheck> CheckSideBySide(const std::vector<std::string>& devices) {
  std::vector<Checking> running(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const std::string& device = devices[i];
    running[i].child = platform::StartChild([&](int fd, int) {
      BenchCheck check = CheckBench(device);
      platform::WriteAll(fd, BenchCheckLines(check));
      return check.clean() ? kDone : kFailed;
    });
  }
  bool passed_on = false;
  for (;;) {
    std::vector<int> fds;
    for (const auto& r : running)
      if (r.child.fd >= 0) fds.push_back(r.child.fd);
    if (fds.empty()) break;
    std::vector<int> ready = platform::WaitReadable(fds, -1);
    if (platform::PendingTermination() != 0 && !passed_on) {
      for (const auto& r : running) platform::SignalChild(r.child, SIGTERM);
      passed_on = true;
    }
    for (auto& r : running) {
      if (r.child.fd < 0 || std::find(ready.begin(), ready.end(), r.child.fd) == ready.end()) continue;
      if (auto bytes = platform::ReadAvailable(r.child.fd)) {
        r.buffer += *bytes;
        continue;
      }
      platform::CloseFd(r.child.fd);
      r.child.fd = -1;
    }
  }
  std::vector<BenchCheck> checks;
  for (std::size_t i = 0; i < running.size(); ++i) {
    BenchCheck check;
    check.port = devices[i];
    std::string_view rest = running[i].buffer;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
      TakeBenchCheckLine(rest.substr(0, end), check);
    if (running[i].child.pid > 0) {
      platform::ChildEnd end = platform::WaitChild(running[i].child);
      platform::CloseFd(running[i].child.to_child);
      if (check.steps.empty())
        check.steps.push_back({"device", false, "the port's process " + platform::EndText(end)});
    } else {
      check.steps.push_back({"device", false, "no process could be started for the port"});
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

}  // namespace

void AddCheckOptions(CLI::App& sub) {
  options = LinkOptions{};
  AddPortOption(sub, options.ports, Ports::Several);
  AddJsonFlag(sub, options.json);
}

std::string CheckCheck(const platform::HostOptions&) { return CheckLinkOptions(options, Ports::Several); }

int RunCheck() {
  SetJsonResults(options.json);
  std::vector<std::string> devices = PortDevices(options);
  std::vector<BenchCheck> checks =
      devices.size() == 1 ? std::vector<BenchCheck>{CheckBench(devices.front())} : CheckSideBySide(devices);
  int status = kDone;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (i > 0 && !JsonResults()) Print("");
    if (!PrintBenchCheck(checks[i])) return kFileError;
    if (!checks[i].clean()) status = kFailed;
  }
  std::fflush(stdout);
  if (platform::PendingTermination() != 0) {
    Say("interrupted");
    return kFailed;
  }
  return status;
}

}  // namespace kb::cli
