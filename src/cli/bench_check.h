// The bench, tested step by step for one port: the device, who may open
// it, the open port, the adaptor's echo, the radio, its first block and the
// line's quality. Each step passes or fails with what to do; the first that
// fails ends the check.
#pragma once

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
