// Times full Up Loads and Down Loads against kb300-radiosim with wire
// timing, with the default 10 ms pacing and with the fast link, and the CPU
// the program uses meanwhile. The fast link's bound is 1.05 times the wire
// limit of the bytes exchanged: each request's echo and answer (link check
// 2 characters, read 7, write 11) at 9600 baud.
//
//   link_bench [path/to/kb300-radiosim]
//
// The screen, keys and tones are the headless ones; the serial line is the
// real device layer on the simulator's pseudo-terminal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "link/transfer.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "support/headless.h"
#include "platform/keycodes.h"
#include "platform/options.h"
#include "platform/serial.h"
#include "protocol/protocol.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"

// POSIX leaves it to the program to declare this; posix_spawn needs it to hand the environment on.
extern char** environ;

namespace kb {
namespace {

// The device layer, noting when the transfer proper starts (the first byte
// sent) and ends (the last wait before the port closes), and the characters
// the requests sent bring back.
class TimedSerial final : public platform::SerialPort {
 public:
  explicit TimedSerial(std::unique_ptr<platform::SerialPort> inner) : inner_(std::move(inner)) {}
  platform::OpenError open(const std::string& path, const platform::LineFormat& format,
                           platform::ReceiveHandler on_byte) override {
    first_send_us = -1;
    wire_chars = 0;
    left_in_request_ = 0;
    return inner_->open(path, format, on_byte);
  }
  void close() override { inner_->close(); }
  bool disconnected() override { return inner_->disconnected(); }
  void discard_input() override { inner_->discard_input(); }
  void send(std::uint8_t byte) override {
    if (first_send_us < 0) first_send_us = inner_->now_us();
    if (left_in_request_ == 0) {
      left_in_request_ = protocol::RequestSize(byte);
      wire_chars += byte == protocol::kLinkCheck ? 2
                    : byte == protocol::kRead    ? protocol::kReadAnswerSize
                                                 : protocol::kWriteAnswerSize;
    }
    --left_in_request_;
    inner_->send(byte);
  }
  void wait(std::int64_t until_us, bool wake_on_input) override {
    inner_->wait(until_us, wake_on_input);
    last_wait_us = inner_->now_us();
  }
  std::int64_t now_us() override { return inner_->now_us(); }

  std::int64_t first_send_us = -1;
  std::int64_t last_wait_us = 0;
  std::int64_t wire_chars = 0;

 private:
  std::unique_ptr<platform::SerialPort> inner_;
  int left_in_request_ = 0;
};

struct Simulator {
  pid_t pid = -1;
  std::string path;
};

// Starts the simulator with its standard output on a pipe and takes the first line it prints as
// the device path. The pid stays -1 or the path empty on failure, and Bench checks both.
Simulator StartSimulator(const std::string& program, const std::string& memory) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // argv wants writable characters, hence the named strings, which must outlive the call.
  std::string a0 = program, a1 = "--wire-timing", a2 = "--memory";
  std::string a3 = memory;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  Simulator sim;
  if (posix_spawn(&sim.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) sim.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Without closing this copy of the write end, the read below would never see the end of the pipe
  // if the simulator exits without printing a line.
  close(out[1]);
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') sim.path += c;
  close(out[0]);
  return sim;
}

std::int64_t WallUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// User plus system time of this process alone; the simulator runs as a separate process and is not
// counted.
std::int64_t CpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

struct Figures {
  double transfer_s;
  double command_s;
  double cpu_percent;
  double wire_s;  // the wire limit of the bytes exchanged
};

template <typename Command>
Figures Time(platform::Headless& hl, TimedSerial& line, Command command, bool down) {
  hl.console->push(platform::CharKey('y'));
  hl.console->push(key::Space, hl.clock->now_ms() + 1000000);  // after the beep
  if (down) hl.console->push(platform::CharKey('n'), hl.clock->now_ms() + 2000000);
  std::int64_t wall = WallUs(), cpu = CpuUs();
  command();
  wall = WallUs() - wall;
  cpu = CpuUs() - cpu;
  return {(line.last_wait_us - line.first_send_us) / 1e6, wall / 1e6, 100.0 * cpu / wall,
          static_cast<double>(line.wire_chars) * 10.0 / 9600};
}

void ProgramChannels() {
  for (int k = 0; k < 99; ++k) {
    // Receive runs from 150 to 159 and transmit from 160 to 169: k = 12 gives 152.0125 and
    // 162.5000.
    data.ChBuf[static_cast<std::size_t>(k)].RxFStr = std::to_string(150 + k % 10) + ".0125";
    data.ChBuf[static_cast<std::size_t>(k)].TxFStr = std::to_string(160 + k % 10) + ".5000";
  }
}

int Bench(const std::string& simulator) {
  std::string memory = "/tmp/kb300-link-bench-" + std::to_string(getpid()) + ".mem";
  Simulator sim = StartSimulator(simulator, memory);
  if (sim.pid < 0 || sim.path.empty()) {
    std::fprintf(stderr, "cannot start %s\n", simulator.c_str());
    return 1;
  }
  platform::Headless hl = platform::InstallHeadless();
  auto timed = std::make_unique<TimedSerial>(platform::MakeDeviceSerial());
  TimedSerial& line = *timed;
  platform::InstallSerial(std::move(timed));
  platform::Settings().com1 = sim.path;
  SetColor();
  ShowMainMenu();
  NewFile(kNewSetOfBand, GetCurDirText());
  ProgramChannels();

  // The 10 ms stepping on the wire: the link check's 3 ms, then every answer
  // at the first step after it is complete: 406 steps either way.
  const double stepped = 0.003 + 406 * 0.010;
  const double tc = 10.0 / 9600;
  const double up_wire = (2 + 406 * 7) * tc, down_wire = (2 + 203 * 11) * tc;
  int failures = 0;
  auto row = [&](const char* what, const Figures& f, double bound) {
    bool ok = f.transfer_s <= bound && f.cpu_percent < 5.0;
    failures += ok ? 0 : 1;
    std::printf("%-22s transfer %6.3f s (bound %6.3f s, %5.3f x the wire)  command %6.3f s  CPU %5.2f %%  %s\n",
                what, f.transfer_s, bound, f.transfer_s / f.wire_s, f.command_s, f.cpu_percent,
                ok ? "ok" : "OUT OF BOUNDS");
  };
  std::printf("simulated wire: 9600 baud 8N1, no write time; simulator on %s\n", sim.path.c_str());
  for (bool fast : {false, true}) {
    platform::Settings().fast_link = fast;
    Figures down = Time(hl, line, DownLoad, true);
    auto set = data.ChBuf;
    data.ChBuf = {};
    Figures up = Time(hl, line, UpLoad, false);
    for (int k = 0; k < 99; ++k) {
      if (data.ChBuf[std::size_t(k)].RxFStr != set[std::size_t(k)].RxFStr) {
        std::printf("channel %d read back wrong\n", k + 1);
        ++failures;
        break;
      }
    }
    if (fast) {
      row("fast link: Down Load", down, 1.05 * down.wire_s);
      row("fast link: Up Load", up, 1.05 * up.wire_s);
    } else {
      row("10 ms steps: Down Load", down, 1.03 * stepped);
      row("10 ms steps: Up Load", up, 1.03 * stepped);
    }
  }
  std::printf("wire time: Up Load %.3f s, Down Load %.3f s; 10 ms stepping %.3f s\n", up_wire,
              down_wire, stepped);
  kill(sim.pid, SIGTERM);
  waitpid(sim.pid, nullptr, 0);
  std::filesystem::remove(memory);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace kb

int main(int argc, char** argv) {
  // Without an argument the simulator is looked for one directory above the benchmark's own:
  // build/tests/link_bench leads to build/kb300-radiosim.
  std::string simulator =
      argc > 1 ? argv[1]
               : (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                  "kb300-radiosim")
                     .string();
  return kb::Bench(simulator);
}
