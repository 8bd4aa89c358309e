/*
 * Finds out whether a file to be written is also one to be read, so that a command can be refused
 * before it runs. The other functions gather the inputs that matter for their output and leave the
 * comparison to OutputOverInput, which reports the first clash it meets.
 */
#include "cli/outputs.h"

#include "platform/host_fs.h"
#include "platform/printer.h"
#include "platform/std_streams.h"
#include "sim/sim_line.h"

namespace kb::cli {

std::string OutputOverInput(const std::string& output, const std::string& path,
                            const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    bool same = path == "-" ? platform::StdoutIsFile(input) : platform::SameFile(path, input);
    if (same) return output + " is the same file as " + input + ", which is read";
  }
  return "";
}

std::string StandardOutputOverInput(const std::vector<std::string>& inputs) {
  return OutputOverInput("standard output", "-", inputs);
}

std::string PrinterOverInput(const std::string& destination,
                             const std::vector<std::string>& inputs) {
  if (destination == platform::kSpoolPrinter) return "";
  return OutputOverInput("the printer " + destination, destination, inputs);
}

std::string LinkFilesOverInputs(const LinkOptions& options, bool writes_file) {
  std::vector<std::string> memories;
  for (const std::string& device : PortDevices(options)) {
    if (std::string file = sim::MemoryFileOf(device); !file.empty()) memories.push_back(file);
  }
  // Here the programming file is the output and the memory files are the inputs. Below it is the
  // other way round: the memory files count as written and the programming file as read.
  if (writes_file) return OutputOverInput(options.file, options.file, memories);
  for (const std::string& memory : memories) {
    std::string err = OutputOverInput("the memory file " + memory, memory, {options.file});
    if (!err.empty()) return err;
  }
  if (options.log.empty()) return "";
  // Added only now, after the loop over the memory files, so that the log is compared with them
  // and the programming file in one call.
  memories.push_back(options.file);
  return OutputOverInput("--log " + options.log, options.log, memories);
}

}  // namespace kb::cli
