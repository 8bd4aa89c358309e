// A signal that comes while a save writes its temporary file, through the
// whole program in a process of its own: the main loop saves on Alt+S with
// the real signal handlers in place, the write is held until the signals
// are in, and the program ends (at its next wait, or in the handler for a
// second or a fatal signal). Whatever the way out, no temporary file stays.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/keycodes.h"
#include "platform/signals.h"
#include "shell/edit_loop.h"
#include "support/write_faults.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

int g_in_write = -1;  // the child tells the test it is in the write
int g_release = -1;   // and waits there until the test closes this pipe

void HoldTheWrite() {
  if (g_in_write < 0) return;
  char c = 1;
  [[maybe_unused]] ssize_t n = write(g_in_write, &c, 1);
  close(g_in_write);
  g_in_write = -1;
  while (read(g_release, &c, 1) < 0) {
  }
}

class SaveSignalTest : public test::FilesTest {
 protected:
  // Runs the program with a save held in its write, sends the signals, lets
  // the write go on; the signal that ended the program (0: it did not end by
  // one).
  int SaveWithSignals(const std::vector<int>& signals) {
    int in_write[2], release[2];
    if (pipe(in_write) != 0 || pipe(release) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      close(in_write[0]);
      close(release[1]);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      g_in_write = in_write[1];
      g_release = release[0];
      platform::InstallSignalHandlers();
      test::InstallWriteFaults();
      test::Faults().during_write = HoldTheWrite;
      hl.console->push(key::AltS);
      try {
        EditData();
      } catch (...) {
      }
      _exit(99);  // the keys ran out: no signal ended the program
    }
    close(in_write[1]);
    close(release[0]);
    char c = 0;
    bool held = read(in_write[0], &c, 1) == 1;
    close(in_write[0]);
    if (held) {
      for (int sig : signals) kill(child, sig);
    }
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(tree / "c")) names.insert(e.path().filename());
    return names;
  }
};

TEST_F(SaveSignalTest, NoTemporaryFileIsLeftWhateverEndsTheProgram) {
  struct Case {
    const char* what;
    std::vector<int> signals;
    int ended_by;
    bool saved;  // the save went through before the end
  };
  const Case cases[] = {
      {"SIGTERM: the save ends, then the program", {SIGTERM}, SIGTERM, true},
      {"SIGHUP: the same", {SIGHUP}, SIGHUP, true},
      {"SIGINT: the same", {SIGINT}, SIGINT, true},
      {"a second signal: the program ends in the write", {SIGHUP, SIGTERM}, SIGTERM, false},
      {"a fatal signal in the write", {SIGSEGV}, SIGSEGV, false},
  };
  const std::string old_bytes = "the set saved before";
  for (const Case& c : cases) {
    tree.File("c/UNTITLED.RPD", old_bytes);
    EXPECT_EQ(SaveWithSignals(c.signals), c.ended_by) << c.what;
    EXPECT_EQ(Names(), std::set<std::string>{"UNTITLED.RPD"}) << c.what;
    const std::string now = CFile("UNTITLED.RPD");
    if (c.saved) {
      EXPECT_EQ(now.size(), 2557u) << c.what;
      EXPECT_EQ(now.substr(0, 28), "PC Programmer Data For Radio") << c.what;
    } else {
      EXPECT_EQ(now, old_bytes) << c.what;
    }
  }
}

}  // namespace
}  // namespace kb
