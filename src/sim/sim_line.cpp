#include "sim/sim_line.h"

#include <string>

#include "platform/host_fs.h"
#include "platform/std_streams.h"
#include "sim/simulated_serial.h"

namespace kb::sim {
namespace {

constexpr std::string_view kSim = "sim";

std::string MemoryFile(std::string_view device) {
  return device.size() > kSim.size() ? std::string(device.substr(kSim.size() + 1)) : "";
}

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
    memory_file_ = MemoryFile(path);
    if (std::string why = LoadMemory(); !why.empty()) return why;
    // Written once now, so that a file that cannot be kept fails here and
    // not unseen when the port closes.
    if (std::string why = SaveMemory(); !why.empty()) return why;
    radio_.sent.clear();
    active_ = &radio_;
    return radio_.open(path, format, on_byte);
  }

  void close() override {
    if (!active_) return;
    active_->close();
    if (active_ == &radio_) SaveMemory();
    active_ = nullptr;
  }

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
  std::string LoadMemory() {
    if (memory_file_.empty() ||
        platform::KindOf(memory_file_) == platform::PathKind::Missing)
      return {};
    auto& memory = radio_.radio.memory;
    memory.fill(0);
    std::size_t at = 0;
    int err = 0;
    bool read = platform::ReadFileBlocks(
        memory_file_,
        [&](std::string_view bytes) {
          for (char c : bytes) {
            if (at == memory.size()) return false;
            memory[at++] = static_cast<std::uint8_t>(c);
          }
          return true;
        },
        &err);
    return read ? "" : platform::ErrorText(err);
  }

  std::string SaveMemory() {
    if (memory_file_.empty()) return {};
    const auto& memory = radio_.radio.memory;
    std::string_view bytes(reinterpret_cast<const char*>(memory.data()), memory.size());
    int err = platform::WriteFileAtomic(memory_file_, bytes, false);
    return err == 0 ? "" : platform::ErrorText(err);
  }

  std::unique_ptr<platform::SerialPort> device_;
  SimulatedSerial radio_;
  platform::SerialPort* active_ = nullptr;
  std::string memory_file_;
};

}  // namespace

bool IsSimulatorName(std::string_view device) {
  return device == kSim || (device.starts_with(kSim) && device.size() > kSim.size() + 1 &&
                            device[kSim.size()] == ':');
}

std::unique_ptr<platform::SerialPort> MakeLineWithSimulator(platform::Clock& clock) {
  return std::make_unique<LineWithSimulator>(clock);
}

}  // namespace kb::sim
