#include "link/diagnosis.h"

#include <algorithm>
#include <array>
#include <vector>

#include "link/framing.h"
#include "link/port.h"
#include "platform/serial.h"
#include "protocol/protocol.h"

namespace kb {
namespace {

constexpr unsigned kQualityBlocks = 4;  // the blocks at 0, 4, 8 and 12
constexpr std::int64_t kLongestWaitUs = kAnswerSteps * kAnswerStepUs;
// Longer than a USB adaptor holds bytes back (its latency timer, 16 ms on
// FTDI chips), so that a held answer is not taken for a missing one.
constexpr std::int64_t kGoneQuietUs = 50000;
constexpr int kSilentInARow = 10;

using Bytes = std::vector<std::uint8_t>;

struct Answer {
  Bytes bytes;
  std::int64_t round_trip_us = 0;
};

// Sends the request and gathers what comes back, until the expected bytes
// are there and two characters pass without another, the line stays quiet
// after a byte, or the transfers' longest wait has passed.
Answer Exchange(const Bytes& request, int expected) {
  auto& line = platform::Serial();
  EmptyRing();
  const std::int64_t sent = line.now_us();
  for (std::uint8_t b : request) Modem_send(b);
  const std::int64_t deadline = sent + kLongestWaitUs;
  const std::int64_t settle = 2 * platform::CharTimeUs(modem.format);
  int seen = 0;
  std::int64_t last = sent;
  for (;;) {
    const std::int64_t now = line.now_us();
    if (WaitingBytes() != seen) {
      seen = WaitingBytes();
      last = now;
    }
    std::int64_t until = seen >= expected ? last + settle : seen > 0 ? last + kGoneQuietUs : deadline;
    until = std::min(until, deadline);
    if (now >= until || LineGone()) break;
    line.wait(until, true);
  }
  Answer answer;
  while (WaitingBytes() > 0) answer.bytes.push_back(Modem_receive());
  answer.round_trip_us = last - sent;
  return answer;
}

enum class Came { Whole, Missing, Short, Differing };

// By the count first: a byte lost from the echo shifts everything after it,
// and is a short answer rather than a differing one.
Came Judge(const Bytes& request, const Bytes& got, std::size_t expected) {
  if (got.size() < expected) return got.size() <= request.size() ? Came::Missing : Came::Short;
  if (got.size() > expected || !std::equal(request.begin(), request.end(), got.begin()))
    return Came::Differing;
  return Came::Whole;
}

// The reads of a block that differ from what most of them brought.
int Outvoted(const std::vector<Block>& reads) {
  std::size_t most = 0;
  for (const Block& r : reads)
    most = std::max(most, static_cast<std::size_t>(std::count(reads.begin(), reads.end(), r)));
  return static_cast<int>(reads.size() - most);
}

}  // namespace

LineQuality MeasureLine(int exchanges, const std::function<bool()>& stop) {
  LineQuality q;
  std::vector<std::int64_t> trips;
  std::array<std::vector<Block>, kQualityBlocks> reads;
  int silent = 0;
  for (int i = 0; i < exchanges; ++i) {
    if ((stop && stop()) || LineGone()) {
      q.cut_short = true;
      break;
    }
    const bool link_check = i % 2 == 0;
    const unsigned block = static_cast<unsigned>(i / 2) % kQualityBlocks;
    const unsigned addr = block * protocol::kBlockSize;
    const Bytes request = link_check ? Bytes{protocol::kLinkCheck}
                                     : Bytes{protocol::kRead, SHADDR(static_cast<int>(addr)),
                                             SLADDR(static_cast<int>(addr))};
    const std::size_t expected =
        link_check ? 2 : static_cast<std::size_t>(protocol::kReadAnswerSize);
    Answer a = Exchange(request, static_cast<int>(expected));
    ++q.exchanges;
    const Came came = Judge(request, a.bytes, expected);
    silent = came == Came::Missing ? silent + 1 : 0;
    switch (came) {
      case Came::Missing: ++q.missing; break;
      case Came::Short: ++q.short_answers; break;
      case Came::Differing: ++q.differing; break;
      case Came::Whole:
        trips.push_back(a.round_trip_us);
        if (link_check) {
          if (a.bytes[1] != protocol::kLinkOk) ++q.differing;
        } else {
          Block data{};
          std::copy(a.bytes.end() - protocol::kBlockSize, a.bytes.end(), data.begin());
          reads[block].push_back(data);
        }
        break;
    }
    if (silent >= kSilentInARow) {
      q.cut_short = true;
      break;
    }
  }
  for (const auto& r : reads) q.differing += Outvoted(r);
  if (!trips.empty()) {
    std::sort(trips.begin(), trips.end());
    q.fastest_us = trips.front();
    q.median_us = trips[trips.size() / 2];
    q.slowest_us = trips.back();
  }
  return q;
}

}  // namespace kb
