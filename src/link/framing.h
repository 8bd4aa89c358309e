// The messages exchanged with the radio: the link check, read and write
// requests, and the wait for an answer. The adaptor echoes every byte sent
// ahead of the radio's answer; the echo is skipped by count.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "protocol/protocol.h"

namespace kb {

constexpr std::int64_t kAnswerStepUs = 10000;
constexpr int kAnswerSteps = 20;
// How long the line stays quiet before the command line gives up an answer
// that has not come whole: longer than a USB adaptor's latency timer (up to
// 16 ms) holds bytes back, with room for a loaded machine.
constexpr std::int64_t kQuietUs = 50000;

std::uint8_t SHADDR(int hex);
std::uint8_t SLADDR(int hex);

std::uint8_t send_v();           // the link check: 1 when the radio answered

// What the last link check saw over all its tries: the adaptor's echo of
// 56h (none at all, only echoes that differ, or the right one at least
// once) and whether the radio's 11h came.
enum class EchoSeen { None, Differs, Right };
struct LinkCheckSeen {
  EchoSeen echo = EchoSeen::None;
  bool answered = false;
};
inline LinkCheckSeen link_check_seen;

// The command line's link check: each try waits for the echo and 11h up to
// 20 ms (past a USB adaptor's latency timer), and the tries go on for a
// second, past a dead spell of a loose plug. True when the radio answered.
bool PatientLinkCheck();

// Why the radio did not answer the link check, for the command line (the
// port named in it): nothing echoed, an echo that differs, or the cable's
// echo without the radio's answer.
std::string NoAnswerReason(const std::string& device, const LinkCheckSeen& seen);

void send_addr(unsigned addr);   // the read request for the block at addr; sends only
void SendWriteRequest(const WriteRequest& buf);

// 0 when the first bytes of the two blocks are equal, else 1.
int strcmp1(const Block& revbuf, const Block& chkbuf);

// Waits for the answer to the request sent at sent_at_us: exactly expected
// bytes waiting, at one of the 10 ms steps (or, with the fast link, as soon
// as they are there and the line has stayed quiet for a character). Takes
// the answer's last 4 bytes into answer and drops everything else. False at
// once when the line is gone.
bool WaitAnswer(int expected, Block& answer, std::int64_t sent_at_us);

// The fast link's exchanges in a run: the answer taken the moment expected
// bytes are there, with no wait for a byte after them; false when more came,
// or none in time. Whether anything followed is told at the run's end:
// NothingMoreCame waits quiet_us after the last answer and is true when no
// more than expected bytes have come since the port's count stood at since
// (fewer: answers that lost a byte, which their exchanges saw).
bool TakeAnswerAtOnce(int expected, Block& answer, std::int64_t sent_at_us);
bool NothingMoreCame(std::uint64_t since, std::uint64_t expected,
                     std::int64_t quiet_us);
// Waits until the line has been quiet for two characters (200 ms at most),
// then empties the ring: what an exchange left behind is gone.
void SettleLine();

// The command line's wait for an answer to the request sent at sent_at_us.
// Taken at the 10 ms steps, or with the fast link as soon as it is
// complete and two characters have passed without a byte more, or (AtOnce,
// in a fast run) the moment it is complete. Given up as soon as it cannot
// come whole: the line quiet for kQuietUs with fewer or more bytes than
// expected (but a write's echo alone may wait: the radio may be storing
// the block), and in any case after 200 ms. Unless sent is empty its echo
// must be what was sent: an answer that began with a byte left over from
// an exchange before, or that lost one, is never taken for a whole one.
struct AnswerShape {
  int expected;  // the echo and the radio's 4 bytes
  int echo;
  bool stores;   // the radio may take its time after the echo
};
constexpr AnswerShape kReadAnswer{protocol::kReadAnswerSize, protocol::kReadRequestSize, false};
constexpr AnswerShape kWriteAnswer{protocol::kWriteAnswerSize, protocol::kWriteRequestSize, true};
enum class Taking { AtSteps, WhenComplete, AtOnce };
enum class Heard {
  Whole,
  Missing,  // nothing after the echo, or not even the echo
  Short,    // part of an answer
  Long,     // a byte or more too many
  WrongEcho,  // as many bytes as a whole answer, but the echo differs from the request
};
Heard AwaitWholeAnswer(const AnswerShape& shape, Taking taking, std::span<const std::uint8_t> sent,
                       Block& answer, std::int64_t sent_at_us);

}  // namespace kb
