// The link's two sets of rules on a poor line, headless and in virtual
// time: the editor's (Up Load's reads, Down Load's writes) and the command
// line's (read, write), 50 seeded runs each on the in-process radio with
// wire timing, flipping bits, losing bytes or going dead, at the 10 ms steps
// and with the fast link. Each run is right (complete and exact), failed
// (it stopped, and said so; "no answer": at the link check), or wrong
// (complete with a wrong image); the time is the virtual transfer time of
// the right runs over the clean line's.
//
//   rules_noise_bench [--runs N]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/edit_screen.h"
#include "files/drives.h"
#include "link/blocks.h"
#include "link/port.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/options.h"
#include "protocol/protocol.h"
#include "shell/menu_bar.h"
#include "sim/simulated_serial.h"
#include "support/headless.h"
#include "ui/screen.h"

namespace kb {
namespace {

struct Noise {
  const char* name;
  std::function<void(sim::RadioFaults&)> set;
};

struct Tally {
  int right = 0, failed = 0, no_answer = 0, wrong = 0;
  double seconds = 0;  // of the right runs
};

void ProgramChannels() {
  for (int k = 0; k < 99; ++k) {
    data.ChBuf[static_cast<std::size_t>(k)].RxFStr = std::to_string(150 + k % 10) + ".0125";
    data.ChBuf[static_cast<std::size_t>(k)].TxFStr = std::to_string(160 + k % 10) + ".5000";
  }
}

// One transfer on a fresh radio, and how it ended.
TransferEnd Transfer(sim::SimulatedSerial& line, const sim::RadioSetup& setup, bool write,
                     LinkRules rules, const RadioMemory& truth, bool& right, double& seconds) {
  line.radio = sim::MakeRadio(setup);
  line.radio.memory = {};
  if (!write) {
    for (std::size_t i = 0; i < truth.size(); ++i) line.radio.memory[i] = truth[i];
  }
  line.connected = true;
  Port_init(1, 9600, 0, 0, 3);
  if (!Init_modem()) return TransferEnd::NoAnswer;
  TransferHooks hooks;
  hooks.rules = rules;
  RadioMemory memory{};
  std::int64_t start = LinkNowUs();
  TransferResult r = write ? WriteBlocks(data.eepdata, hooks) : ReadBlocks(memory, hooks);
  seconds = static_cast<double>(LinkNowUs() - start) / 1e6;
  Close_modem();
  right = true;
  for (unsigned a = 0; a < LastBlock() + protocol::kBlockSize; ++a) {
    std::uint8_t got = write ? line.radio.memory[a] : memory[a];
    right = right && got == truth[a];
  }
  return r.end;
}

int Bench(int runs) {
  platform::Headless hl = platform::InstallHeadless();
  sim::SimulatedSerial& line = sim::InstallSimulatedSerial(*hl.clock);
  platform::Settings().ports_root = "/nonexistent/kb300-ports";
  SetColor();
  ShowMainMenu();
  NewFile(kNewSetOfBand, GetCurDirText());
  ProgramChannels();
  ConParaEep();
  const RadioMemory truth = MemoryOfImage(data.eepdata);

  const std::vector<Noise> noises = {
      {"clean", [](sim::RadioFaults&) {}},
      {"flip 0.001", [](sim::RadioFaults& f) { f.flip = 0.001; }},
      {"drop 0.001", [](sim::RadioFaults& f) { f.drop = 0.001; }},
      {"bounce 300:4000", [](sim::RadioFaults& f) {
         f.bounce_ms = 300;
         f.bounce_every_ms = 4000;
       }},
  };
  std::printf("virtual time, in-process radio with wire timing, %d seeded runs per case\n", runs);
  std::printf("%-13s %-6s %-16s %-8s %5s %6s %9s %5s %7s\n", "rules", "", "line", "pacing",
              "right", "failed", "no answer", "wrong", "time x");
  for (LinkRules rules : {LinkRules::Editor, LinkRules::CommandLine}) {
    for (bool write : {false, true}) {
      for (bool fast : {false, true}) {
        platform::Settings().fast_link = fast;
        double clean_mean = 0;
        for (const Noise& noise : noises) {
          Tally t;
          for (int seed = 1; seed <= runs; ++seed) {
            sim::RadioSetup setup;
            setup.wire_timing = true;
            setup.seed = static_cast<std::uint32_t>(seed);
            noise.set(setup.faults);
            bool right = false;
            double seconds = 0;
            TransferEnd end = Transfer(line, setup, write, rules, truth, right, seconds);
            if (end != TransferEnd::Complete) {
              ++t.failed;
              t.no_answer += end == TransferEnd::NoAnswer;
            } else if (!right) {
              ++t.wrong;
            } else {
              ++t.right;
              t.seconds += seconds;
            }
          }
          double mean = t.right ? t.seconds / t.right : 0;
          if (clean_mean == 0) clean_mean = mean;
          const char* who = rules == LinkRules::Editor ? "editor" : "command line";
          const char* what = rules == LinkRules::Editor ? (write ? "DownLd" : "UpLoad")
                                                        : (write ? "write" : "read");
          std::printf("%-13s %-6s %-16s %-8s %5d %6d %9d %5d %7.3f\n", who, what, noise.name,
                      fast ? "fast" : "default", t.right, t.failed, t.no_answer, t.wrong,
                      clean_mean > 0 ? mean / clean_mean : 0.0);
        }
      }
    }
  }
  return 0;
}

}  // namespace
}  // namespace kb

int main(int argc, char** argv) {
  int runs = 50;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::atoi(argv[2]);
  return kb::Bench(runs);
}
