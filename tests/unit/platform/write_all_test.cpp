#include "platform/write_all.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace kb::platform {
namespace {

// A pipe, closed at the end of the test.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  void close_end(int i) {
    close(fds[i]);
    fds[i] = -1;
  }
  // Everything that was written, once the write end is closed.
  std::string drain() {
    close_end(1);
    std::string all;
    std::array<char, 4096> buf{};
    for (ssize_t n; (n = read(reader(), buf.data(), buf.size())) > 0;)
      all.append(buf.data(), static_cast<std::size_t>(n));
    return all;
  }
};

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// A write that is interrupted before every other call and takes at most
// three bytes at a time.
int g_calls = 0;
long ChoppyWrite(int fd, const void* bytes, std::size_t count) {
  if (g_calls++ % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return SystemWrite(fd, bytes, count < 3 ? count : 3);
}

TEST(WriteAll, GoesOnAfterInterruptionsAndShortWrites) {
  Pipe p;
  g_calls = 0;
  const std::string bytes = Pattern(1000);
  EXPECT_EQ(WriteAll(p.writer(), bytes, ChoppyWrite), 0);
  EXPECT_EQ(p.drain(), bytes);
  EXPECT_EQ(g_calls, 2 * 334);  // every byte went once, none twice
}

std::atomic<int> g_alarms{0};
void OnAlarm(int) { ++g_alarms; }

// The system's own write into a full pipe, interrupted by a timer signal
// (without SA_RESTART) while a slow reader empties it: the kernel's short
// writes and EINTR.
TEST(WriteAll, ASignalDuringABlockedWriteLosesNoByte) {
  struct sigaction sa {}, old_sa{};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old_sa), 0);
  Pipe p;
  const std::string bytes = Pattern(4 << 20);
  std::string got;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the writer takes every alarm
    std::array<char, 8192> buf{};
    for (ssize_t n; (n = read(p.reader(), buf.data(), buf.size())) > 0;) {
      got.append(buf.data(), static_cast<std::size_t>(n));
      usleep(20);
    }
  });
  g_alarms = 0;
  itimerval every{{0, 300}, {0, 300}};
  setitimer(ITIMER_REAL, &every, nullptr);
  int rc = WriteAll(p.writer(), bytes);
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  p.close_end(1);
  reader.join();
  sigaction(SIGALRM, &old_sa, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_GT(g_alarms.load(), 0);
  EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size() << " arrived";
}

long NoRoom(int, const void*, std::size_t) { return 0; }
long FullDisk(int fd, const void* bytes, std::size_t count) {
  if (g_calls++ > 0) {
    errno = ENOSPC;
    return -1;
  }
  return SystemWrite(fd, bytes, count / 2);
}
long NeverCalled(int, const void*, std::size_t) {
  ADD_FAILURE() << "a write for no bytes";
  return -1;
}

TEST(WriteAll, AFailedWriteIsItsErrno) {
  Pipe p;
  EXPECT_EQ(WriteAll(p.writer(), "abc", NoRoom), EIO);
  g_calls = 0;
  EXPECT_EQ(WriteAll(p.writer(), "abcdef", FullDisk), ENOSPC);
  EXPECT_EQ(WriteAll(p.writer(), "", NeverCalled), 0);
  EXPECT_EQ(p.drain(), "abc");  // what the full disk took before it failed
  EXPECT_EQ(WriteAll(-1, "x"), EBADF);
}

TEST(WriteAll, AReaderThatHasGoneIsEpipe) {
  struct sigaction ignore {}, old_sa{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old_sa), 0);
  Pipe p;
  p.close_end(0);
  EXPECT_EQ(WriteAll(p.writer(), "report"), EPIPE);
  sigaction(SIGPIPE, &old_sa, nullptr);
}

}  // namespace
}  // namespace kb::platform
