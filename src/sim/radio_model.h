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
#include <string_view>
#include <vector>

namespace kb::sim {

constexpr int kRadioMemory = 1024;

struct RadioFaults {
  bool dead_line = false;     // nothing on the line: no echo, no answers
  bool radio_off = false;     // the adaptor echoes, the radio answers nothing
  bool no_echo = false;       // the adaptor echoes nothing; the radio answers
  int answer_limit = -1;      // answers the first N requests only, then echoes only
  int hangup_after = -1;      // the line goes dead after N requests
  int drop_every = 0;         // every Nth request gets no answer (echo only)
  bool extra_byte = false;    // one byte more after every answer
  int wrong_first_every = 0;  // every Nth read or write answer starts with a wrong byte
  bool wrong_tail = false;    // read and write answers with their last three bytes wrong
  bool wrong_echo = false;    // the adaptor echoes every byte inverted
  double noise = 0;           // chance of a random byte after each byte on the line
  // A poor line, with the seed of the setup: each byte to the PC flipped in
  // one bit, or lost, with these chances; and the whole line dead, both
  // ways, for bounce_ms in every bounce_every_ms, as a loose plug is.
  double flip = 0;
  double drop = 0;
  int bounce_ms = 0;
  int bounce_every_ms = 0;
};

struct RadioSetup {
  bool wire_timing = false;  // 9600 baud 8N1 on both lines; otherwise instant
  int write_ms = 0;          // time the radio takes to store a written block
  RadioFaults faults;
  std::uint32_t seed = 1;    // for the noise, the flips, the losses and where the dead spells fall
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
  // The dead spells: the first byte heard starts their clock, seeded this
  // far into it, so that each seed meets them somewhere else.
  std::optional<std::int64_t> bounce_origin_us;
  std::int64_t bounce_offset_us = 0;
};

RadioModel MakeRadio(const RadioSetup& setup);

// True while a dead spell holds the line at at_us.
bool LineDead(const RadioModel& radio, std::int64_t at_us);

// A byte the PC handed to its transmitter at sent_at_us.
void RadioHear(RadioModel& radio, std::uint8_t byte, std::int64_t sent_at_us);

// When the next byte for the PC is complete, if one is on its way.
std::optional<std::int64_t> RadioNextByteAt(const RadioModel& radio);

// Takes the bytes complete by upto_us, in order.
std::vector<std::uint8_t> RadioTake(RadioModel& radio, std::int64_t upto_us);

// The noise options' values, as kb300-radiosim and a simulator port name
// take them: a chance from 0 to 1; MS:EVERY, a dead spell shorter than its
// period; a seed up to 4294967295. False, and nothing set, for anything else.
bool ParseChance(std::string_view text, double& chance);
bool ParseBounce(std::string_view text, int& ms, int& every_ms);
bool ParseSeed(std::string_view text, std::uint32_t& seed);

}  // namespace kb::sim
