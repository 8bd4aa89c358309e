// A radio with its programming adaptor, as the link sees it: 1024 bytes of
// programming memory, the adaptor's echo of every byte, the answers to the
// link check, read and write requests, optional wire timing, and faults.
// Time is in microseconds; the model only computes when each byte it puts
// on the line is complete, so the same code serves the radio simulator and
// the in-process test line.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kb::sim {

constexpr int kRadioMemory = 1024;

struct RadioFaults {
  bool silent = false;        // nothing on the line: no echo, no answers
  int answer_limit = -1;      // answers the first N requests only, then echoes only
  int hangup_after = -1;      // the line goes dead after N requests
  int drop_every = 0;         // every Nth request gets no answer (echo only)
  bool extra_byte = false;    // one byte more after every answer
  int wrong_first_every = 0;  // every Nth read or write answer starts with a wrong byte
  bool wrong_tail = false;    // read and write answers with their last three bytes wrong
  bool wrong_echo = false;    // the adaptor echoes every byte inverted
  double noise = 0;           // chance of a random byte after each byte on the line
};

struct RadioSetup {
  bool wire_timing = false;  // 9600 baud 8N1 on both lines; otherwise instant
  int write_ms = 0;          // time the radio takes to store a written block
  RadioFaults faults;
  std::uint32_t seed = 1;    // for the line noise
};

struct TimedByte {
  std::int64_t at_us;  // when the byte is complete at the PC's end
  std::uint8_t value;
};

struct RadioModel {
  std::array<std::uint8_t, kRadioMemory> memory{};
  RadioSetup setup;

  // What happened so far.
  int requests = 0;      // complete requests heard, answered or not
  int link_checks = 0;   // answered link checks
  int reads = 0;         // answered read requests
  int writes = 0;        // blocks stored
  int rw_answers = 0;    // read and write answers given
  bool hung_up = false;
  std::vector<std::uint8_t> last_request;  // the last complete request heard
  bool last_answered = false;

  // The request being heard and the two lines.
  std::vector<std::uint8_t> frame;
  std::int64_t frame_at_us = 0;
  std::int64_t forward_free_us = 0;
  std::int64_t return_free_us = 0;
  std::deque<TimedByte> line;  // bytes on their way to the PC, in time order
  std::uint32_t noise_state = 0;
};

RadioModel MakeRadio(const RadioSetup& setup);

// A byte the PC handed to its transmitter at sent_at_us.
void RadioHear(RadioModel& radio, std::uint8_t byte, std::int64_t sent_at_us);

// When the next byte for the PC is complete, if one is on its way.
std::optional<std::int64_t> RadioNextByteAt(const RadioModel& radio);

// Takes the bytes complete by upto_us, in order.
std::vector<std::uint8_t> RadioTake(RadioModel& radio, std::int64_t upto_us);

}  // namespace kb::sim
