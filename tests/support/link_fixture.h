// A program test with the in-process radio on the serial line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/blocks.h"
#include "link/packing.h"
#include "model/image_codec.h"
#include "platform/options.h"
#include "sim/radio_model.h"
#include "sim/simulated_serial.h"
#include "support/fixture.h"

namespace kb::test {

class LinkTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    saved_settings_ = platform::Settings();
    platform::Settings().fast_link = false;
    platform::Settings().ports_root = "/nonexistent/kb300-ports";  // no serial ports here
    line = &sim::InstallSimulatedSerial(*hl.clock);
  }
  void TearDown() override { platform::Settings() = saved_settings_; }

  // Puts a radio on the line.
  sim::RadioModel& Connect(const sim::RadioSetup& setup = {}) {
    line->radio = sim::MakeRadio(setup);
    line->connected = true;
    return line->radio;
  }

  // The bytes sent, from the index-th on.
  std::vector<std::uint8_t> SentBytes(std::size_t from = 0) const {
    std::vector<std::uint8_t> out;
    for (std::size_t i = from; i < line->sent.size(); ++i) out.push_back(line->sent[i].value);
    return out;
  }

  // The editing screen with a default set, as after start-up.
  void StartEditor();
  // Gives channels 1, 2 and 99 and the radio-wide values something to carry.
  void ProgramSomeChannels();
  // The editor started, those channels programmed and the image made of them.
  void StartProgrammed() {
    StartEditor();
    ProgramSomeChannels();
    ConParaEep();
  }
  // A wire-timed radio with the faults given, its memory a pattern of
  // bytes unlike a set's.
  sim::RadioModel& ConnectPatterned(const std::function<void(sim::RadioFaults&)>& faults = {},
                                    std::uint32_t seed = 1) {
    sim::RadioSetup setup;
    setup.wire_timing = true;
    setup.seed = seed;
    if (faults) faults(setup.faults);
    auto& radio = Connect(setup);
    for (std::size_t i = 0; i < radio.memory.size(); ++i) radio.memory[i] = static_cast<std::uint8_t>(i * 7);
    return radio;
  }
  // Keys that come long after any transfer has ended.
  void KeyLater(int code) { hl.console->push(code, later_ms_ += 1000000); }

  sim::SimulatedSerial* line = nullptr;

 private:
  platform::HostSettings saved_settings_;
  std::int64_t later_ms_ = 0;
};

// The fields of the set that travel through the radio.
struct SetSnapshot {
  std::vector<std::string> rx, tx;
  std::vector<int> tones, flags;
  std::string serial, pri, home;
  int model = 0;
  bool operator==(const SetSnapshot&) const = default;
};
SetSnapshot SnapshotSet(int channels = 99);

}  // namespace kb::test
