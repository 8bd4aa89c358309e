/*
 * Makes single exchanges with the radio on the open port: the link check, the read and write
 * requests, and the wait for what comes back. An answer arrives behind the echo of its own
 * request, so the waits go by the number of waiting bytes, and an expected count includes the
 * echo. The link checks empty the ring before each try; the read and write senders do not, and the
 * waits that follow them take the sending time from their caller. The link checks leave what they
 * met in link_check_seen, from which NoAnswerReason words the failure.
 */
#include "link/framing.h"

#include <algorithm>

#include "link/port.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace kb {
namespace {

constexpr int kLinkTries = 10;
// An unanswered send_v takes about 10 * (1 + 3) = 40 ms.
constexpr std::int64_t kBeforeCheckUs = 1000, kCheckWaitUs = 3000;
// The command line's link check.
constexpr std::int64_t kPatientCheckWaitUs = 20000, kRideOutUs = 1000000;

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
    // Equality matters: a surplus byte makes this false again, so the wait runs to until_us and
    // the caller finds a count that does not fit.
    bool complete = seen == expected;
    if (complete && now >= changed_at + quiet_us) return;
    line.wait(complete ? std::min(until_us, changed_at + quiet_us) : until_us, true);
    if (WaitingBytes() != seen) {
      seen = WaitingBytes();
      changed_at = line.now_us();
    }
  }
}

// The link check's answer, if a byte came: the echo, then 11h. Notes what
// came in link_check_seen.
bool TakeLinkAnswer() {
  if (WaitingBytes() < 1) return false;
  EchoSeen echo = Modem_receive() == protocol::kLinkCheck ? EchoSeen::Right : EchoSeen::Differs;
  // Keeps the best echo of all tries, so one damaged try does not hide an earlier right one. This
  // relies on the order of EchoSeen's values.
  link_check_seen.echo = std::max(link_check_seen.echo, echo);
  bool answered = Modem_receive() == protocol::kLinkOk;
  link_check_seen.answered = link_check_seen.answered || answered;
  return answered;
}

// Waits until count bytes are waiting, or until until_us.
void AwaitCount(int count, std::int64_t until_us) {
  auto& line = platform::Serial();
  platform::Present();
  while (WaitingBytes() < count && line.now_us() < until_us && !LineGone()) line.wait(until_us, true);
}

// With 8 expected and an echo of 3, for example, 0 to 3 bytes are Missing, 4 to 7 Short and 9
// Long.
Heard HeardOf(int waiting, int expected, int echo) {
  if (waiting == expected) return Heard::Whole;
  if (waiting <= echo) return Heard::Missing;
  return waiting < expected ? Heard::Short : Heard::Long;
}

bool TakeAnswer(int expected, Block& answer) {
  // On a wrong count nothing is consumed, so WaitAnswer can look again at its next step.
  if (WaitingBytes() != expected) return false;
  for (int i = 0; i < expected - 4; ++i) Modem_receive();
  for (auto& b : answer) b = Modem_receive();
  DropWaiting();
  return true;
}

}  // namespace

// The high byte of an address: 01A4h gives 01h here and A4h from SLADDR.
std::uint8_t SHADDR(int hex) { return static_cast<std::uint8_t>((hex >> 8) & 0xFF); }

std::uint8_t SLADDR(int hex) { return static_cast<std::uint8_t>(hex & 0xFF); }

std::uint8_t send_v() {
  link_check_seen = {};
  for (int i = 0; i < kLinkTries && !LineGone(); ++i) {
    WaitUntilUs(LinkNowUs() + kBeforeCheckUs);
    // A late answer to the previous try would otherwise be taken for this one's.
    EmptyRing();
    Modem_send(protocol::kLinkCheck);
    std::int64_t deadline = LinkNowUs() + kCheckWaitUs;
    if (FastLink()) {
      platform::Present();
      AwaitBytes(2, deadline);
    } else {
      WaitUntilUs(deadline);
    }
    if (TakeLinkAnswer()) return 1;
  }
  return 0;
}

bool PatientLinkCheck() {
  link_check_seen = {};
  const std::int64_t first = LinkNowUs();
  // Both limits must be passed before it gives up: ten silent tries take only about 210 ms, so the
  // one second decides, after some 48 of them.
  for (int i = 0; !LineGone() && (i < kLinkTries || LinkNowUs() < first + kRideOutUs); ++i) {
    WaitUntilUs(LinkNowUs() + kBeforeCheckUs);
    EmptyRing();
    Modem_send(protocol::kLinkCheck);
    AwaitCount(2, LinkNowUs() + kPatientCheckWaitUs);
    if (TakeLinkAnswer()) return true;
  }
  return false;
}

std::string NoAnswerReason(const std::string& device, const LinkCheckSeen& seen) {
  switch (seen.echo) {
    case EchoSeen::None:
      return "nothing echoes on " + device +
             ": this is not the programming cable's port, or the adaptor is not working";
    case EchoSeen::Differs:
      return device + ": the echo differs from what was sent: the line is damaged or not at 9600 baud";
    case EchoSeen::Right: break;
  }
  return device +
         ": the cable answers but the radio does not: switch the radio on and push the plug fully "
         "into its jack";
}

void send_addr(unsigned addr) {
  Modem_send(protocol::kRead);
  Modem_send(SHADDR(static_cast<int>(addr)));
  Modem_send(SLADDR(static_cast<int>(addr)));
}

void SendWriteRequest(const WriteRequest& buf) {
  for (std::uint8_t b : buf) Modem_send(b);
}

// Compares the first byte only, and returns 0 for equal as strcmp does: 12 34 56 78 and 12 00 00
// 00 count as the same.
int strcmp1(const Block& revbuf, const Block& chkbuf) { return revbuf[0] == chkbuf[0] ? 0 : 1; }

bool WaitAnswer(int expected, Block& answer, std::int64_t sent_at_us) {
  if (FastLink()) {
    platform::Present();
    AwaitBytes(expected, sent_at_us + kAnswerSteps * kAnswerStepUs);
    return TakeAnswer(expected, answer);
  }
  for (int step = 1; step <= kAnswerSteps && !LineGone(); ++step) {
    // Each step is counted from the sending, not from the previous step, so delays do not add up.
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
  // A surplus byte that is already waiting fails the exact count here; one that comes later is
  // left for NothingMoreCame to find.
  return TakeAnswer(expected, answer);
}

bool NothingMoreCame(std::uint64_t since, std::uint64_t expected, std::int64_t quiet_us) {
  auto& line = platform::Serial();
  const std::int64_t until = line.now_us() + quiet_us;
  // Counts by the running total because bytes already taken have left the ring. With since 100 and
  // expected 16, a total of 116 fits and 117 does not.
  auto fits = [&] { return modem.received - since <= expected; };
  while (fits() && line.now_us() < until && !LineGone()) line.wait(until, true);
  return fits() && !LineGone();
}

void SettleLine() {
  auto& line = platform::Serial();
  const std::int64_t until = line.now_us() + kAnswerSteps * kAnswerStepUs;
  std::uint64_t seen = 0;
  do {
    seen = modem.received;
    // Goes on until two character times pass without a new byte, but no longer than the longest
    // answer wait, so a line that keeps sending cannot hold it.
    WaitUntilUs(std::min(until, line.now_us() + 2 * CharUs()));
  } while (seen != modem.received && line.now_us() < until && !LineGone());
  EmptyRing();
}

Heard AwaitWholeAnswer(const AnswerShape& shape, Taking taking, std::span<const std::uint8_t> sent,
                       Block& answer, std::int64_t sent_at_us) {
  const int expected = shape.expected, echo = shape.echo;
  auto& line = platform::Serial();
  const std::int64_t until = sent_at_us + kAnswerSteps * kAnswerStepUs;
  const std::int64_t settled_us = 2 * CharUs();
  std::uint64_t seen = modem.received;
  // If nothing comes at all, the quiet time therefore runs from the sending.
  std::int64_t changed_at = sent_at_us;
  auto note = [&] {
    if (modem.received == seen) return;
    seen = modem.received;
    changed_at = line.now_us();
  };
  // The count heard last moved kQuietUs ago, and the radio owes no answer
  // it may still be working on.
  auto storing = [&] { return shape.stores && WaitingBytes() == echo; };
  auto hopeless = [&] { return !storing() && line.now_us() >= changed_at + kQuietUs; };
  if (taking == Taking::AtSteps) {
    for (int step = 1; step <= kAnswerSteps && !LineGone(); ++step) {
      WaitUntilUs(sent_at_us + step * kAnswerStepUs);
      if (WaitingBytes() == expected) break;
      note();
      if (hopeless()) break;
    }
  } else {
    platform::Present();
    for (;;) {
      const std::int64_t now = line.now_us();
      const int waiting = WaitingBytes();
      // Unless taken at once, a full count must stand for two character times, so that a byte too
      // many is still counted.
      if (waiting >= expected && (taking == Taking::AtOnce || now >= changed_at + settled_us)) break;
      if (now >= until || LineGone() || hopeless()) break;
      // Sleeps to the earliest moment at which one of the tests above can turn without a new byte.
      std::int64_t wake = storing() ? until : std::min(until, changed_at + kQuietUs);
      if (waiting == expected) wake = std::min(wake, changed_at + settled_us);
      line.wait(wake, true);
      note();
    }
  }
  Heard heard = HeardOf(WaitingBytes(), expected, echo);
  if (heard != Heard::Whole) return heard;
  bool echoed = true;
  for (int i = 0; i < echo; ++i) {
    std::uint8_t b = Modem_receive();
    // An empty sent skips the comparison. The loop reads the whole echo even after a mismatch, so
    // the answer is still taken from its right place and is filled in for WrongEcho too.
    echoed = echoed && (sent.empty() || b == sent[static_cast<std::size_t>(i)]);
  }
  for (auto& b : answer) b = Modem_receive();
  DropWaiting();
  return echoed ? Heard::Whole : Heard::WrongEcho;
}

}  // namespace kb
