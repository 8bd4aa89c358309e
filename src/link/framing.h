// The messages exchanged with the radio: the link check, read and write
// requests, and the wait for an answer. The adaptor echoes every byte sent
// ahead of the radio's answer; the echo is skipped by count.
#pragma once

#include <cstdint>

#include "protocol/protocol.h"

namespace kb {

constexpr std::int64_t kAnswerStepUs = 10000;
constexpr int kAnswerSteps = 20;

std::uint8_t SHADDR(int hex);
std::uint8_t SLADDR(int hex);

std::uint8_t send_v();           // the link check: 1 when the radio answered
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
// NothingMoreCame waits one character after the last answer and is true
// when exactly expected bytes have come since the port's count stood at since.
bool TakeAnswerAtOnce(int expected, Block& answer, std::int64_t sent_at_us);
bool NothingMoreCame(std::uint64_t since, std::uint64_t expected);
// Waits until the line has been quiet for two characters (200 ms at most),
// then empties the ring: what an exchange left behind is gone.
void SettleLine();

}  // namespace kb
