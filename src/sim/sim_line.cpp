#include "sim/sim_line.h"

#include <string>

#include "sim/memory_file.h"
#include "sim/simulated_serial.h"

namespace kb::sim {
namespace {

class LineWithSimulator final : public platform::SerialPort {
 public:
  explicit LineWithSimulator(platform::Clock& clock)
      : device_(platform::MakeDeviceSerial()), radio_(clock) {
    RadioSetup setup;
    setup.wire_timing = true;
    radio_.radio = MakeRadio(setup);
    radio_.connected = true;
  }

  platform::OpenError open(const std::string& path, const platform::LineFormat& format,
                           platform::ReceiveHandler on_byte) override {
    close();
    if (!IsSimulatorName(path)) {
      active_ = device_.get();
      return device_->open(path, format, on_byte);
    }
    memory_file_ = MemoryFileOf(path);
    if (!memory_file_.empty()) {
      RadioBytes memory{};
      if (std::string why = OpenMemoryFile(memory); !why.empty()) return why;
      radio_.radio.memory = kept_ = memory;
    }
    radio_.sent.clear();
    active_ = &radio_;
    return radio_.open(path, format, on_byte);
  }

  void close() override {
    if (!active_) return;
    active_->close();
    close_failure_.clear();
    if (active_ == &radio_ && file_.is_open() && radio_.radio.memory != kept_) {
      if (std::string why = file_.Save(radio_.radio.memory); !why.empty())
        close_failure_ = memory_file_ + " not saved: " + why;
    }
    file_ = MemoryFile{};  // for the next program
    active_ = nullptr;
  }

  std::string close_failure() override { return close_failure_; }

  bool disconnected() override { return active_ && active_->disconnected(); }
  void discard_input() override {
    if (active_) active_->discard_input();
  }
  void send(std::uint8_t byte) override {
    if (active_) active_->send(byte);
  }
  void wait(std::int64_t until_us, bool wake_on_input) override {
    (active_ ? active_ : device_.get())->wait(until_us, wake_on_input);
  }
  std::int64_t now_us() override { return (active_ ? active_ : device_.get())->now_us(); }

 private:
  // The memory file, taken over from the round's hold or opened now.
  std::string OpenMemoryFile(RadioBytes& memory) {
    if (TakeHeldMemoryFile(memory_file_, file_, memory)) return "";
    return file_.Open(memory_file_, memory);
  }

  std::unique_ptr<platform::SerialPort> device_;
  SimulatedSerial radio_;
  platform::SerialPort* active_ = nullptr;
  std::string memory_file_;
  MemoryFile file_;
  RadioBytes kept_{};  // what the file holds
  std::string close_failure_;
};

}  // namespace

bool IsSimulatorName(std::string_view device) {
  constexpr std::size_t name = kSimulatorName.size();
  return device == kSimulatorName || (device.starts_with(kSimulatorName) &&
                                      device.size() > name + 1 && device[name] == ':');
}

std::string MemoryFileOf(std::string_view device) {
  constexpr std::size_t name = kSimulatorName.size();
  return IsSimulatorName(device) && device != kSimulatorName ? std::string(device.substr(name + 1)) : "";
}

std::unique_ptr<platform::SerialPort> MakeLineWithSimulator(platform::Clock& clock) {
  return std::make_unique<LineWithSimulator>(clock);
}

}  // namespace kb::sim
