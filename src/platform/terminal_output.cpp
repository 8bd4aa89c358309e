// The output half of the console: the frames and the size notice sent to
// the terminal, and what a change of its size redraws.
#include <sys/ioctl.h>

#include <string>

#include "platform/signals.h"
#include "platform/terminal_parts.h"
#include "platform/write_all.h"

namespace kb::platform {

// The window's size, or the description's where the terminal cannot say.
void TerminalConsole::Impl::take_geometry() {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else if (rows == 0) {
    rows = LINES;
    cols = COLS;
  }
  small = rows < kRows || cols < kCols;
  writer->set_size(cols, rows);
}

void TerminalConsole::Impl::check_resize() {
  bool signalled = own && TakeResize();
  if (!signalled && !resize_due) return;
  resize_due = false;
  // The terminal may have moved or reflowed what it showed: the writer
  // paints it anew.
  take_geometry();
  notice_shown = false;
  if (!small) asking_to_leave = false;
  if (small) {
    draw_notice();
  } else if (have_wanted) {
    draw_changes();
  }
}

void TerminalConsole::Impl::draw_notice() {
  std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  if (asking_to_leave) {
    write_out(writer->notice({
        "The programming set has changes that are not saved.",
        "Press y to leave without saving them,",
        "or any other key to go back.",
    }));
  } else {
    write_out(writer->notice({
        "This program needs a terminal of at least 80 x 25;",
        "this one is " + have + ".",
        "Make the window larger to carry on,",
        "or press q to leave.",
    }));
  }
  notice_shown = true;
}

void TerminalConsole::Impl::draw_changes() { write_out(writer->frame(wanted)); }

// A terminal that fails a write has gone; the next key wait finds out.
void TerminalConsole::Impl::write_out(const std::string& bytes) { WriteAll(out_fd, bytes); }

void TerminalConsole::present(const ScreenImage& screen) {
  Impl& t = *impl_;
  t.select();
  t.wanted = screen;
  t.have_wanted = true;
  t.check_resize();
  if (t.small) {
    if (!t.notice_shown) t.draw_notice();
    return;
  }
  t.draw_changes();
}

void TerminalConsole::bell() { impl_->write_out(impl_->writer->bell()); }

void TerminalConsole::note_resize() { impl_->resize_due = true; }

}  // namespace kb::platform
