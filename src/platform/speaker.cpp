/*
 * Sounds tones in one of three ways behind the Speaker interface: ringing a bell callback, doing
 * nothing, or writing sound events to the PC speaker's input device. The bell and device versions
 * hold the caller for the tone's length through the Clock, while the silent one returns at once.
 * The device's descriptor is also kept at file level, because the exit hook takes no argument and
 * must still reach it.
 */
#include "platform/speaker.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <unistd.h>

#include <fstream>
#include <utility>

namespace kb::platform {
namespace {

class BellSpeaker : public Speaker {
 public:
  BellSpeaker(Clock& clock, std::function<void()> ring) : clock_(clock), ring_(std::move(ring)) {}
  void tone(int hz, int ms) override {
    // A pitch of 0 or less is a rest: no bell, but the time still passes, so the rhythm holds.
    if (hz > 0) ring_();
    clock_.sleep_ms(ms);
  }

 private:
  Clock& clock_;
  std::function<void()> ring_;
};

class SilentSpeaker : public Speaker {
 public:
  void tone(int, int) override {}
};

// The open speaker device, for the exit hook that silences it.
int g_speaker_fd = -1;

void WriteTone(int fd, int hz) {
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  [[maybe_unused]] ssize_t n = write(fd, &ev, sizeof ev);
}

// Leaves no tone sounding, however the program ends.
void SilenceSpeaker() {
  if (g_speaker_fd >= 0) WriteTone(g_speaker_fd, 0);
}

class PcSpeaker : public Speaker {
 public:
  PcSpeaker(Clock& clock, int fd) : clock_(clock), fd_(fd) {
    g_speaker_fd = fd;
    AddExitHook(SilenceSpeaker);
  }
  // The shared descriptor is cleared before the close, so that a later run of the exit hook does
  // not write to a number the system may have reused.
  ~PcSpeaker() override {
    WriteTone(fd_, 0);
    g_speaker_fd = -1;
    close(fd_);
  }
  void tone(int hz, int ms) override {
    WriteTone(fd_, hz > 0 ? hz : 0);
    clock_.sleep_ms(ms);
    WriteTone(fd_, 0);
  }

 private:
  Clock& clock_;
  int fd_;
};

}  // namespace

std::string FindPcSpeakerDevice() {
  glob_t g{};
  std::string found;
  if (glob("/dev/input/by-path/*-event-spkr", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
    found = g.gl_pathv[0];
  globfree(&g);
  if (!found.empty()) return found;

  // Otherwise the device list: the block whose name is the PC speaker names
  // its event handler.
  std::ifstream devices("/proc/bus/input/devices");
  std::string line;
  bool speaker = false;
  while (std::getline(devices, line)) {
    // A blank line ends a device's block, so a name match does not carry over to the next device.
    if (line.empty()) {
      speaker = false;
    } else if (line.starts_with("N: Name=")) {
      speaker = line.find("PC Speaker") != std::string::npos ||
                line.find("pcspkr") != std::string::npos;
    } else if (speaker && line.starts_with("H: Handlers=")) {
      std::size_t at = line.find("event");
      if (at == std::string::npos) continue;
      // The handler's name runs to the next space or the line's end: "H: Handlers=kbd event5 "
      // gives "/dev/input/event5".
      std::size_t end = line.find(' ', at);
      return "/dev/input/" + line.substr(at, end == std::string::npos ? end : end - at);
    }
  }
  return "";
}

std::unique_ptr<Speaker> MakeSpeaker(const std::string& mode, Clock& clock,
                                     std::function<void()> ring) {
  if (mode == "none") return std::make_unique<SilentSpeaker>();
  if (mode == "pcspkr") {
    std::string device = FindPcSpeakerDevice();
    int fd = device.empty() ? -1 : open(device.c_str(), O_WRONLY | O_CLOEXEC);
    // The speaker owns fd from here and closes it.
    if (fd >= 0) return std::make_unique<PcSpeaker>(clock, fd);
  }
  return std::make_unique<BellSpeaker>(clock, std::move(ring));
}

}  // namespace kb::platform
