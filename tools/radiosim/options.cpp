/*
 * Turns the command line of the radio simulator into an Options record and tells the caller
 * whether to go on. Arguments are taken from left to right: switches set a flag, the others take
 * the next argument as their value, and the first bad one ends the parse with a message and status
 * 2. Help and version are acted on only after every argument has passed. The result is -1 to run
 * the simulator, or else the exit status. Options read before an error stay in the record.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/visible_text.h"
#include "radiosim/radiosim.h"
#include "version.h"

namespace kb::radiosim {
namespace {

// Printed through its data pointer, which relies on the text being one literal with its closing
// zero; a view of part of a string wouldn't do.
constexpr std::string_view kHelp =
    "Usage: kb300-radiosim [options]\n"
    "\n"
    "A KB300V/KB300U radio with its programming adaptor. Without --device it\n"
    "opens a new pseudo-terminal and prints its path on the first line of\n"
    "standard output; point the programmer at it with --com1 PATH.\n"
    "It ends on SIGTERM, SIGINT or SIGHUP.\n"
    "\n"
    "  --device PATH     serve this serial device (9600 baud, 8N1) instead\n"
    "  --memory FILE     the radio's 1024 bytes of memory: read at start (made\n"
    "                    blank when missing; any other file is refused), written\n"
    "                    again whenever a stored block changed it\n"
    "  --wire-timing     pace every byte as a 9600-baud line does\n"
    "  --write-ms N      the radio takes N ms to store a block (default 0)\n"
    "  --latency MS      hold the bytes to the program and deliver them in bursts\n"
    "                    every MS ms, as a USB adaptor's latency timer does\n"
    "  --verbose         one line on standard error for every request heard\n"
    "\n"
    "Faults:\n"
    "  --silent          the radio is off: the adaptor echoes, nothing answers\n"
    "  --no-echo         the adaptor echoes nothing (with --silent: nothing on\n"
    "                    the line at all)\n"
    "  --answer-limit N  answer the first N requests only, then echo only\n"
    "  --hangup-after N  hang up the line after N requests\n"
    "  --drop-every N    leave every Nth request unanswered\n"
    "  --extra-byte      send one byte more after every answer\n"
    "  --wrong-first N   start every Nth read or write answer with a wrong\n"
    "                    byte (1: every one)\n"
    "  --wrong-tail      send the last three bytes of read and write answers wrong\n"
    "  --wrong-echo      echo every byte inverted\n"
    "  --noise P         after each byte sent, a random byte with chance P (0 to 1)\n"
    "  --flip P          each byte to the program has one bit flipped, chance P\n"
    "  --drop P          each byte to the program is lost, chance P\n"
    "  --bounce MS:EVERY the line goes dead for MS ms in every EVERY ms, as a\n"
    "                    loose plug does: nothing passes either way meanwhile\n"
    "  --seed N          seed of the noise, the flips, the losses and of where\n"
    "                    the dead spells fall (default 1)\n"
    "\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

// Returns the exit status so that a caller can report and leave in one statement. The reason may
// quote the command line, so it is passed through VisibleText before it is printed.
int Usage(const std::string& why) {
  std::fprintf(stderr, "kb300-radiosim: %s\nTry kb300-radiosim --help.\n", platform::VisibleText(why).c_str());
  return 2;
}

// The whole text must be a decimal number from 0 to 1000000000: 15 passes, 15x and -1 don't. A
// number too large for long comes back from strtol as the largest long, which is over the limit
// too. The limit also keeps the cast within an int. On failure value is left alone.
bool ToInt(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 1000000000L) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& options) {
  sim::RadioFaults& f = options.setup.faults;
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Sets the field only when the argument is this name. In the chains below, the first match
    // stops the rest.
    auto flag = [&](std::string_view name, bool& field) {
      if (arg != name) return false;
      field = true;
      return true;
    };
    if (flag("--help", help) || flag("--version", version)) continue;
    if (flag("--wire-timing", options.setup.wire_timing) || flag("--silent", f.radio_off) ||
        flag("--no-echo", f.no_echo) ||
        flag("--extra-byte", f.extra_byte) || flag("--wrong-tail", f.wrong_tail) ||
        flag("--wrong-echo", f.wrong_echo) || flag("--verbose", options.verbose)) {
      continue;
    }
    // Points at the field of an option with a whole number, and is null for all others; the value
    // is stored through it at the end of the chain.
    int* number = arg == "--write-ms"       ? &options.setup.write_ms
                  : arg == "--latency"      ? &options.latency_ms
                  : arg == "--answer-limit" ? &f.answer_limit
                  : arg == "--hangup-after" ? &f.hangup_after
                  : arg == "--drop-every"   ? &f.drop_every
                  : arg == "--wrong-first"  ? &f.wrong_first_every
                                            : nullptr;
    // Options whose value isn't a plain whole number. Each name here needs its own branch below:
    // without one it would reach the last branch, where number is null.
    bool text = arg == "--device" || arg == "--memory" || arg == "--noise" || arg == "--flip" ||
                arg == "--drop" || arg == "--bounce" || arg == "--seed";
    if (!number && !text) return Usage("unknown option: " + std::string(arg));
    if (i + 1 >= argc) return Usage("missing value for " + std::string(arg));
    // The next argument is the value whatever it looks like: after --memory, even --verbose is
    // taken as a file name. An option given twice keeps its last value.
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--device") {
      options.device = value;
    } else if (arg == "--memory") {
      options.memory_file = value;
    } else if (arg == "--noise") {
      ok = sim::ParseChance(value, f.noise);
    } else if (arg == "--flip") {
      ok = sim::ParseChance(value, f.flip);
    } else if (arg == "--drop") {
      ok = sim::ParseChance(value, f.drop);
    } else if (arg == "--bounce") {
      ok = sim::ParseBounce(value, f.bounce_ms, f.bounce_every_ms);
    } else if (arg == "--seed") {
      ok = sim::ParseSeed(value, options.setup.seed);
    } else {
      ok = ToInt(value, *number);
    }
    if (!ok) return Usage("bad value for " + std::string(arg) + ": " + value);
  }
  // Reached only when every argument was good, so --help followed by an unknown option still ends
  // in an error. With both given, help wins over version.
  if (help) {
    std::fputs(kHelp.data(), stdout);
    return 0;
  }
  if (version) {
    std::printf("kb300-radiosim %s\n", KB_VERSION);
    return 0;
  }
  // No exit status: the options are complete and the simulator should start.
  return -1;
}

}  // namespace kb::radiosim
