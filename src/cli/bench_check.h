// The bench, tested step by step for one port: the device, who may open
// it, the open port, the adaptor's echo, the radio, its first block and the
// line's quality. Each step passes or fails with what to do; the first that
// fails ends the check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/diagnosis.h"

namespace kb::cli {

struct CheckStep {
  std::string name;  // "device", "access", "open", "echo", "radio", "first block", "line"
  bool passed = false;
  std::string text;  // what was found; for a failed step, also what to do
};

struct BenchCheck {
  std::string port;  // as named
  std::vector<CheckStep> steps;
  bool clean() const;  // every step ran and passed
  // What the steps found, for a script: the device (auto's port found) and
  // its name under /dev/serial/by-path/; once the first block was read, the
  // radio's model byte and serial number; once the line was measured, its
  // figures.
  std::string device;
  std::string by_path;
  std::optional<std::uint8_t> model;
  std::string serial;
  std::optional<LineQuality> quality;
};

// Runs the steps on port (a device, auto or sim[:FILE]) in this process.
BenchCheck CheckBench(const std::string& port);

// The check as lines for a child's pipe, and read back; false for a line
// that means nothing.
std::string BenchCheckLines(const BenchCheck& check);
bool TakeBenchCheckLine(std::string_view line, BenchCheck& check);

// The lines a person reads: the port, then a line per step.
std::vector<std::string> BenchCheckText(const BenchCheck& check);

}  // namespace kb::cli
