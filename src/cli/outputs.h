// What the subcommands check of the files they write before anything runs,
// for a usage error: none of them may be one of the files they read.
#pragma once

#include <string>
#include <vector>

#include "cli/link_options.h"

namespace kb::cli {

// "" or what is wrong when the output at path (said as "-o FILE") is the
// same file as one of the inputs, through links too: nothing is written
// then. "-" is standard output, which a shell may have pointed at one of
// them ("> IN.RPD", ">> IN.RPD").
std::string OutputOverInput(const std::string& output, const std::string& path,
                            const std::vector<std::string>& inputs);

// The same for standard output, said as "standard output".
std::string StandardOutputOverInput(const std::vector<std::string>& inputs);

// The same for the printer a report goes to: destination is a file or a
// device (platform/printer.h), or the print queue, which is none.
std::string PrinterOverInput(const std::string& destination,
                             const std::vector<std::string>& inputs);

// The same for a radio job's files: the simulated radios' memory files, the
// log, and the programming file when the job writes it (read).
std::string LinkFilesOverInputs(const LinkOptions& options, bool writes_file);

}  // namespace kb::cli
