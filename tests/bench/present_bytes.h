// The real terminal console on a pseudo-terminal, for measuring what it
// sends and for driving its keyboard with exact bytes.
//
//   kb::bench::PtyTerminal t;              // TERM=xterm-256color, 80 x 25
//   std::string first = t.present(screen); // the bytes of the first frame
//   screen.cells[0] = 'X';
//   std::size_t n = t.present(screen).size();  // bytes for one changed cell
//   t.type("\033[A");                       // the Up key, as the terminal sends it
//   int code = t.console().wait_key(1000);  // 0x4800
//
// present() returns exactly the bytes one presentation wrote: a marker is
// written behind them and read back. A reader thread keeps the pseudo-
// terminal drained, so frames of any size never block.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace kb::bench {

class PtyTerminal {
 public:
  explicit PtyTerminal(const char* term = "xterm-256color", int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
      throw std::runtime_error("openpty failed");
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    reader_ = std::thread([this] { read_loop(); });
    platform::TerminalSetup setup;
    setup.out = out_;
    setup.in = in_;
    setup.term = term;
    setup.own_terminal = false;
    std::string error;
    console_ = platform::TerminalConsole::Open(setup, &error);
    if (!console_) {
      stop();
      std::fclose(out_);
      std::fclose(in_);
      close(slave_);
      throw std::runtime_error(error);
    }
    take_output();  // what opening the screen sent
  }

  ~PtyTerminal() {
    console_.reset();
    stop();
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
  }

  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  platform::TerminalConsole& console() { return *console_; }

  // Presents the screen; returns the bytes that went to the terminal.
  std::string present(const platform::ScreenImage& screen) {
    console_->present(screen);
    return take_output();
  }

  // Everything the terminal was sent since the last call (a bell, say).
  std::string take_output() {
    write_all(slave_, kMarker);
    std::unique_lock lock(mutex_);
    for (;;) {
      std::size_t at = received_.find(kMarker);
      if (at != std::string::npos) {
        std::string bytes = received_.substr(0, at);
        received_.erase(0, at + kMarker.size());
        return bytes;
      }
      if (closed_) return std::exchange(received_, {});
      arrived_.wait(lock);
    }
  }

  // Bytes typed at the terminal's keyboard.
  void type(std::string_view bytes) { write_all(master_, bytes); }

  // Gives the terminal a new size, as a window manager would.
  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    console_->note_resize();
  }

  // Ends the console (leaving, then ncurses' end); the bytes all of it sent.
  std::string end_console() {
    console_.reset();
    return take_output();
  }

  // Hangs the terminal up: its far end closes.
  void hang_up() { stop(); }

 private:
  // An application program command string: terminals ignore it, nothing
  // the console sends contains it.
  static constexpr std::string_view kMarker = "\033_kb-present-bytes\033\\";

  static void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void read_loop() {
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) < 0) break;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      received_.append(buf, static_cast<std::size_t>(n));
      arrived_.notify_all();
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  std::unique_ptr<platform::TerminalConsole> console_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  bool stopping_ = false;
  bool closed_ = false;
};

}  // namespace kb::bench
