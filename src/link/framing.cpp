#include "link/framing.h"

#include <algorithm>

#include "link/port.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace kb {
namespace {

constexpr int kLinkTries = 10;
constexpr std::int64_t kBeforeCheckUs = 1000, kCheckWaitUs = 3000;

bool FastLink() { return platform::Settings().fast_link; }

std::int64_t CharUs() { return platform::CharTimeUs(modem.format); }

// Fast link: waits until until_us, or until exactly expected bytes are
// waiting and no further byte has come for one character time.
void AwaitBytes(int expected, std::int64_t until_us) {
  auto& line = platform::Serial();
  const std::int64_t quiet_us = CharUs();
  int seen = WaitingBytes();
  std::int64_t changed_at = line.now_us();
  for (;;) {
    std::int64_t now = line.now_us();
    if (now >= until_us || LineGone()) return;
    bool complete = seen == expected;
    if (complete && now >= changed_at + quiet_us) return;
    line.wait(complete ? std::min(until_us, changed_at + quiet_us) : until_us, true);
    if (WaitingBytes() != seen) {
      seen = WaitingBytes();
      changed_at = line.now_us();
    }
  }
}

bool TakeAnswer(int expected, Block& answer) {
  if (WaitingBytes() != expected) return false;
  for (int i = 0; i < expected - 4; ++i) Modem_receive();
  for (auto& b : answer) b = Modem_receive();
  DropWaiting();
  return true;
}

}  // namespace

std::uint8_t SHADDR(int hex) { return static_cast<std::uint8_t>((hex >> 8) & 0xFF); }

std::uint8_t SLADDR(int hex) { return static_cast<std::uint8_t>(hex & 0xFF); }

std::uint8_t send_v() {
  for (int i = 0; i < kLinkTries && !LineGone(); ++i) {
    WaitUntilUs(LinkNowUs() + kBeforeCheckUs);
    EmptyRing();
    Modem_send(protocol::kLinkCheck);
    std::int64_t deadline = LinkNowUs() + kCheckWaitUs;
    if (FastLink()) {
      platform::Present();
      AwaitBytes(2, deadline);
    } else {
      WaitUntilUs(deadline);
    }
    if (WaitingBytes() >= 1) {
      Modem_receive();  // the echo
      if (Modem_receive() == protocol::kLinkOk) return 1;
    }
  }
  return 0;
}

void send_addr(unsigned addr) {
  Modem_send(protocol::kRead);
  Modem_send(SHADDR(static_cast<int>(addr)));
  Modem_send(SLADDR(static_cast<int>(addr)));
}

void SendWriteRequest(const WriteRequest& buf) {
  for (std::uint8_t b : buf) Modem_send(b);
}

int strcmp1(const Block& revbuf, const Block& chkbuf) { return revbuf[0] == chkbuf[0] ? 0 : 1; }

bool WaitAnswer(int expected, Block& answer, std::int64_t sent_at_us) {
  if (FastLink()) {
    platform::Present();
    AwaitBytes(expected, sent_at_us + kAnswerSteps * kAnswerStepUs);
    return TakeAnswer(expected, answer);
  }
  for (int step = 1; step <= kAnswerSteps && !LineGone(); ++step) {
    WaitUntilUs(sent_at_us + step * kAnswerStepUs);
    if (TakeAnswer(expected, answer)) return true;
  }
  return false;
}

bool TakeAnswerAtOnce(int expected, Block& answer, std::int64_t sent_at_us) {
  auto& line = platform::Serial();
  const std::int64_t until = sent_at_us + kAnswerSteps * kAnswerStepUs;
  platform::Present();
  while (WaitingBytes() < expected && line.now_us() < until && !LineGone()) line.wait(until, true);
  return TakeAnswer(expected, answer);
}

bool NothingMoreCame(std::uint64_t since, std::uint64_t expected) {
  auto& line = platform::Serial();
  const std::int64_t until = line.now_us() + CharUs();
  auto exact = [&] { return modem.received - since == expected; };
  while (exact() && line.now_us() < until && !LineGone()) line.wait(until, true);
  return exact() && !LineGone();
}

void SettleLine() {
  auto& line = platform::Serial();
  const std::int64_t until = line.now_us() + kAnswerSteps * kAnswerStepUs;
  std::uint64_t seen = 0;
  do {
    seen = modem.received;
    WaitUntilUs(std::min(until, line.now_us() + 2 * CharUs()));
  } while (seen != modem.received && line.now_us() < until && !LineGone());
  EmptyRing();
}

}  // namespace kb
