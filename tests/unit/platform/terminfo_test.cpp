// Look-ups in a terminal description: present, absent, cancelled (@) and
// asked for as the wrong type all come out plainly.
#include "platform/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/test_terminals.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kb::platform {
namespace {

using test::TestTerminals;

// The description of term made current for the test's life.
class CurrentTerminal {
 public:
  explicit CurrentTerminal(const char* term) : before_(cur_term) {
    fd_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int status = 0;
    ok_ = setupterm(term, fd_, &status) == OK;
  }
  ~CurrentTerminal() {
    if (ok_) del_curterm(cur_term);
    set_curterm(before_);
    close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  TERMINAL* before_;
  int fd_ = -1;
  bool ok_ = false;
};

constexpr std::string_view kCancelled =
    "kbtest-cancelled|xterm without cursor addressing, margins or colours,\n"
    "\tcup@, am@, colors@, use=xterm-256color,\n";

TEST(Terminfo, PresentCapabilities) {
  CurrentTerminal t("xterm-256color");
  ASSERT_TRUE(t.ok());
  ASSERT_NE(TerminfoString("cup"), nullptr);
  EXPECT_EQ(std::string(TerminfoString("cup")), "\033[%i%p1%d;%p2%dH");
  EXPECT_EQ(TerminfoNumber("colors"), 256);
  EXPECT_TRUE(TerminfoFlag("am"));
}

TEST(Terminfo, AbsentCancelledAndWrongTypeAreNone) {
  TestTerminals extra(kCancelled);
  ASSERT_TRUE(extra.ok()) << "tic could not compile the test description";
  CurrentTerminal t("kbtest-cancelled");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(TerminfoString("cup"), nullptr);  // cancelled
  EXPECT_EQ(TerminfoNumber("colors"), 0);
  EXPECT_FALSE(TerminfoFlag("am"));
  EXPECT_NE(TerminfoString("clear"), nullptr);  // what it takes from xterm
  EXPECT_EQ(TerminfoString("kbnone"), nullptr);  // absent
  EXPECT_EQ(TerminfoNumber("kbnone"), 0);
  EXPECT_FALSE(TerminfoFlag("kbnone"));
  EXPECT_EQ(TerminfoString("lines"), nullptr);  // a number asked for as a string
  EXPECT_EQ(TerminfoNumber("clear"), 0);        // a string as a number
  EXPECT_FALSE(TerminfoFlag("clear"));
}

TEST(Terminfo, ATerminalThatCannotAddressTheCursorIsRefused) {
  TestTerminals extra(kCancelled);
  ASSERT_TRUE(extra.ok()) << "tic could not compile the test description";
  std::string error;
  EXPECT_TRUE(ProbeTerminal("xterm-256color", -1, &error)) << error;
  EXPECT_FALSE(ProbeTerminal("kbtest-cancelled", -1, &error));
  EXPECT_EQ(error, "terminal type 'kbtest-cancelled' cannot move the cursor");
  EXPECT_FALSE(ProbeTerminal("kbtest-no-such", -1, &error));
  EXPECT_EQ(error, "unknown terminal type 'kbtest-no-such' (TERM)");
}

}  // namespace
}  // namespace kb::platform
