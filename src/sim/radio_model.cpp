/*
 * Simulates a radio and its serial line in computed microseconds, without waiting. RadioHear takes
 * a byte from the PC, queues its echo, gathers radio.frame and passes a complete request to
 * Answer, which works on radio.memory and replies through Put and PutOnLine into radio.line. The
 * caller collects bytes from there with RadioTake once their time has come. The random faults draw
 * from one seeded sequence, so the order of the draws decides what a run does.
 */
#include "sim/radio_model.h"

#include <algorithm>
#include <charconv>

#include "protocol/protocol.h"
#include "platform/serial.h"

namespace kb::sim {
namespace {

using protocol::kLinkCheck;
using protocol::kLinkOk;
using protocol::kWrite;
// A request whose bytes stop coming for this long is given up; the next
// byte starts afresh, as the radio's own receiver does.
constexpr std::int64_t kFrameTimeoutUs = 50000;

std::int64_t CharUs(const RadioModel& radio) {
  return radio.setup.wire_timing ? platform::CharTimeUs(platform::LineFormat{}) : 0;
}

std::uint32_t NextRandom(RadioModel& radio) {
  // xorshift32: plenty for line noise, and the same run for the same seed.
  std::uint32_t x = radio.noise_state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  radio.noise_state = x;
  return x;
}

bool Chance(RadioModel& radio, double chance) {
  // 2 to the 32nd scales the chance to the range of NextRandom: 0.25 passes for numbers below
  // 1073741824, and 1 always passes. A chance of 0 draws no number.
  return chance > 0 && NextRandom(radio) < chance * 4294967296.0;
}

// A byte on its way to the PC: it takes its time on the line whether or
// not it arrives.
void PutOnLine(RadioModel& radio, std::uint8_t value, std::int64_t ready_us) {
  // A byte starts when it is ready and the line is free, so the times in radio.line never go
  // backwards and its front is the earliest.
  std::int64_t done = std::max(ready_us, radio.return_free_us) + CharUs(radio);
  radio.return_free_us = done;
  const RadioFaults& f = radio.setup.faults;
  if (Chance(radio, f.flip)) value ^= static_cast<std::uint8_t>(1u << (NextRandom(radio) % 8));
  if (Chance(radio, f.drop) || LineDead(radio, done)) return;
  radio.line.push_back({done, value});
}

// One byte from the radio's side, perhaps followed by a burst of noise.
void Put(RadioModel& radio, std::uint8_t value, std::int64_t ready_us) {
  PutOnLine(radio, value, ready_us);
  if (Chance(radio, radio.setup.faults.noise)) {
    // Sent by PutOnLine, not Put, so a noise byte cannot bring on another.
    PutOnLine(radio, static_cast<std::uint8_t>(NextRandom(radio)), radio.return_free_us);
  }
}

std::size_t FrameLength(std::uint8_t first) { return static_cast<std::size_t>(protocol::RequestSize(first)); }

unsigned FrameAddress(const std::vector<std::uint8_t>& frame) {
  return (static_cast<unsigned>(frame[1]) << 8) | frame[2];
}

std::array<std::uint8_t, 4> BlockAt(const RadioModel& radio, unsigned addr) {
  std::array<std::uint8_t, 4> block{};
  // Addresses wrap at the end of memory: a block at 1022 takes bytes 1022, 1023, 0 and 1.
  for (unsigned i = 0; i < 4; ++i) block[i] = radio.memory[(addr + i) % kRadioMemory];
  return block;
}

bool Answers(const RadioModel& radio) {
  const RadioFaults& f = radio.setup.faults;
  if (f.radio_off) return false;
  // The current request is already counted: with answer_limit 3 the first three are answered and
  // the fourth is not, and 0 silences the radio from the start.
  if (f.answer_limit >= 0 && radio.requests > f.answer_limit) return false;
  if (f.drop_every > 0 && radio.requests % f.drop_every == 0) return false;
  return true;
}

// The radio's answer to the complete request in radio.frame, heard at done_us.
void Answer(RadioModel& radio, std::int64_t done_us) {
  ++radio.requests;
  radio.last_request = radio.frame;
  radio.last_answered = Answers(radio);
  const RadioFaults& f = radio.setup.faults;
  // An unanswered request has no effect on memory: a write is lost along with its answer.
  if (radio.last_answered) {
    std::vector<std::uint8_t> answer;
    std::int64_t ready = done_us;
    if (radio.frame[0] == kLinkCheck) {
      ++radio.link_checks;
      answer = {kLinkOk};
    } else {
      unsigned addr = FrameAddress(radio.frame);
      if (radio.frame[0] == kWrite) {
        for (unsigned i = 0; i < 4; ++i) radio.memory[(addr + i) % kRadioMemory] = radio.frame[3 + i];
        ++radio.writes;
        ready += radio.setup.write_ms * 1000LL;
      } else {
        ++radio.reads;
      }
      // Read after the write, so the reply shows what memory now holds; the faults below change
      // only the reply.
      auto block = BlockAt(radio, addr);
      answer.assign(block.begin(), block.end());
      ++radio.rw_answers;
      if (f.wrong_first_every > 0 && radio.rw_answers % f.wrong_first_every == 0) {
        answer[0] = static_cast<std::uint8_t>(~answer[0]);
      }
      if (f.wrong_tail) {
        for (std::size_t i = 1; i < 4; ++i) answer[i] = static_cast<std::uint8_t>(~answer[i]);
      }
    }
    if (f.extra_byte) answer.push_back(0x00);
    for (std::uint8_t b : answer) Put(radio, b, ready);
  }
  // Checked after the reply is queued, so those bytes can still be taken.
  if (f.hangup_after >= 0 && radio.requests >= f.hangup_after) radio.hung_up = true;
}

}  // namespace

RadioModel MakeRadio(const RadioSetup& setup) {
  RadioModel radio;
  radio.setup = setup;
  // xorshift never leaves 0, so a zero seed is replaced by 1.
  radio.noise_state = setup.seed ? setup.seed : 1;
  const RadioFaults& f = setup.faults;
  if (f.bounce_ms > 0 && f.bounce_every_ms > 0)
    radio.bounce_offset_us = NextRandom(radio) % (f.bounce_every_ms * 1000LL);
  return radio;
}

bool LineDead(const RadioModel& radio, std::int64_t at_us) {
  const RadioFaults& f = radio.setup.faults;
  if (f.bounce_ms <= 0 || f.bounce_every_ms <= 0 || !radio.bounce_origin_us) return false;
  std::int64_t every = f.bounce_every_ms * 1000LL;
  // With 20 ms dead in every 100 and an offset of 30000, a time 80000 us after the origin gives
  // 110000 % 100000 = 10000, below 20000, so the line is dead; 100000 us gives 30000, and it is
  // alive.
  std::int64_t into = (at_us - *radio.bounce_origin_us + radio.bounce_offset_us) % every;
  // For a time before the origin the remainder can be negative; this brings it back into the
  // period.
  if (into < 0) into += every;
  return into < f.bounce_ms * 1000LL;
}

void RadioHear(RadioModel& radio, std::uint8_t byte, std::int64_t sent_at_us) {
  if (radio.hung_up || radio.setup.faults.dead_line) return;
  std::int64_t tc = CharUs(radio);
  std::int64_t done = std::max(sent_at_us, radio.forward_free_us) + tc;
  radio.forward_free_us = done;
  if (!radio.bounce_origin_us) radio.bounce_origin_us = sent_at_us;
  // A dead line carries nothing: no echo, and the radio hears nothing.
  if (LineDead(radio, done)) return;
  // The adaptor's echo travels with the byte itself.
  if (!radio.setup.faults.no_echo)
    Put(radio, radio.setup.faults.wrong_echo ? static_cast<std::uint8_t>(~byte) : byte, done - tc);

  if (!radio.frame.empty() && done - radio.frame_at_us > kFrameTimeoutUs) radio.frame.clear();
  radio.frame_at_us = done;
  if (radio.frame.empty() && FrameLength(byte) == 0) return;
  radio.frame.push_back(byte);
  if (radio.frame.size() < FrameLength(radio.frame[0])) return;
  Answer(radio, done);
  radio.frame.clear();
}

std::optional<std::int64_t> RadioNextByteAt(const RadioModel& radio) {
  if (radio.line.empty()) return std::nullopt;
  return radio.line.front().at_us;
}

namespace {

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
  // The number must fill the whole text, so 5x, an empty text and one with a leading space fail.
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

bool ParseChance(std::string_view text, double& chance) {
  double v = 0;
  // Written as a negated range so that nan, which from_chars accepts, is refused too.
  if (!ParseWhole(text, v) || !(v >= 0 && v <= 1)) return false;
  chance = v;
  return true;
}

bool ParseBounce(std::string_view text, int& ms, int& every_ms) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  int dead = 0, period = 0;
  // 20:1000 means 20 ms dead in every 1000; 20:20 is refused, as the line would never be alive.
  if (!ParseWhole(text.substr(0, colon), dead) || !ParseWhole(text.substr(colon + 1), period) ||
      dead <= 0 || period <= dead)
    return false;
  ms = dead;
  every_ms = period;
  return true;
}

bool ParseSeed(std::string_view text, std::uint32_t& seed) { return ParseWhole(text, seed); }

std::vector<std::uint8_t> RadioTake(RadioModel& radio, std::int64_t upto_us) {
  std::vector<std::uint8_t> out;
  while (!radio.line.empty() && radio.line.front().at_us <= upto_us) {
    out.push_back(radio.line.front().value);
    radio.line.pop_front();
  }
  return out;
}

}  // namespace kb::sim
