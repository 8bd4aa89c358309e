/*
 * Picks, at each open, between the device layer's port and an in-process radio, and passes the
 * other calls on to the one in use. A simulator name is cut at its last '?': the part before it
 * gives the memory file, the part after it the faults and seed that the radio model is rebuilt
 * with. The radio's memory is carried over that rebuild, or loaded from the file at open and
 * written back at close.
 */
#include "sim/sim_line.h"

#include <string>

#include "sim/memory_file.h"
#include "sim/simulated_serial.h"

namespace kb::sim {
namespace {

// active_ points at device_ or radio_ and owns neither; null means closed. While closed, send and
// discard_input do nothing, and wait and now_us fall back on device_, so callers still have a time
// to read.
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
    // Closing first saves the last session's memory file while memory_file_ and kept_ still
    // describe it. A return for a bad name or file below then leaves active_ null, so the line
    // stays closed.
    close();
    if (!IsSimulatorName(path)) {
      active_ = device_.get();
      return device_->open(path, format, on_byte);
    }
    SimulatorName name;
    if (std::string why = ParseSimulatorName(path, name); !why.empty()) return why;
    memory_file_ = name.file;
    if (!memory_file_.empty()) {
      RadioBytes memory{};
      if (std::string why = OpenMemoryFile(memory); !why.empty()) return why;
      // kept_ is what close() compares with, so a session that changes nothing does not write the
      // file.
      radio_.radio.memory = kept_ = memory;
    }
    RadioSetup setup = radio_.radio.setup;
    setup.faults = name.noise;
    setup.seed = name.seed;
    // The new model replaces the old one whole, with its queued bytes and counters, so the memory
    // is copied out and put back. Without a file this is how it lasts from one open to the next.
    // The setup starts from the old one, which keeps the wire timing set in the constructor.
    RadioBytes memory = radio_.radio.memory;
    radio_.radio = MakeRadio(setup);
    radio_.radio.memory = memory;
    radio_.sent.clear();
    active_ = &radio_;
    return radio_.open(path, format, on_byte);
  }

  void close() override {
    // Returning before the message is cleared lets a second close() keep the first one's failure
    // for close_failure() to report.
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
  platform::LowLatency low_latency() override {
    return active_ ? active_->low_latency() : platform::LowLatency::kNoMode;
  }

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

namespace {

// The name without its options.
std::string_view WithoutOptions(std::string_view device) {
  // Only the last '?' cuts: "sim:a?b.mem?" gives "sim:a?b.mem", and "sim?seed=3" gives "sim".
  std::size_t mark = device.rfind('?');
  return mark == std::string_view::npos ? device : device.substr(0, mark);
}

// Sets one option in name and returns "", or returns the reason it was refused. Without a '=' the
// whole option is the key and its parser gets an empty value.
std::string NoiseOption(std::string_view option, SimulatorName& name) {
  std::size_t equals = option.find('=');
  std::string_view key = option.substr(0, equals);
  std::string_view value = equals == std::string_view::npos ? "" : option.substr(equals + 1);
  RadioFaults& f = name.noise;
  bool ok = key == "flip"     ? ParseChance(value, f.flip)
            : key == "drop"   ? ParseChance(value, f.drop)
            : key == "bounce" ? ParseBounce(value, f.bounce_ms, f.bounce_every_ms)
            : key == "seed"   ? ParseSeed(value, name.seed)
                              : false;
  if (ok) return "";
  std::string what(option);
  if (key == "flip" || key == "drop") return what + ": a chance from 0 to 1 (0.001 is one byte in 1000)";
  if (key == "bounce") return what + ": MS:EVERY, the dead spell shorter than its period";
  if (key == "seed") return what + ": a whole number from 0 to 4294967295";
  return "unknown option '" + what + "' (flip, drop, bounce or seed; a file name with '?' in it ends in '?')";
}

}  // namespace

bool IsSimulatorName(std::string_view device) {
  constexpr std::size_t name = kSimulatorName.size();
  std::string_view base = WithoutOptions(device);
  // At least one character must follow the colon: "sim:a" has 5, more than 3 + 1, and is a
  // simulator name; "sim:" has 4 and is taken as a real device. The size test also has to come
  // before base[name] is read.
  return base == kSimulatorName ||
         (base.starts_with(kSimulatorName) && base.size() > name + 1 && base[name] == ':');
}

std::string MemoryFileOf(std::string_view device) {
  constexpr std::size_t name = kSimulatorName.size();
  std::string_view base = WithoutOptions(device);
  // Plain "sim" is ruled out first, because substr(4) on its 3 characters would throw.
  return IsSimulatorName(device) && base != kSimulatorName ? std::string(base.substr(name + 1)) : "";
}

std::string ParseSimulatorName(std::string_view device, SimulatorName& name) {
  // Starts from the defaults, so nothing stays from an earlier name. After an error, name still
  // holds the options that came before the bad one.
  name = SimulatorName{};
  name.file = MemoryFileOf(device);
  std::size_t mark = device.rfind('?');
  if (mark == std::string_view::npos) return "";
  std::string_view options = device.substr(mark + 1);
  // Options apply from left to right, so a repeated key keeps its last value. One '&' at the end
  // is accepted, but an empty option before another, as in "seed=3&&drop=0", is refused as
  // unknown.
  while (!options.empty()) {
    std::size_t amp = options.find('&');
    if (std::string why = NoiseOption(options.substr(0, amp), name); !why.empty()) return why;
    options = amp == std::string_view::npos ? "" : options.substr(amp + 1);
  }
  return "";
}

std::unique_ptr<platform::SerialPort> MakeLineWithSimulator(platform::Clock& clock) {
  return std::make_unique<LineWithSimulator>(clock);
}

}  // namespace kb::sim
