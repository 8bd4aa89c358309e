// What the subcommands check of the files they write before anything runs,
// for a usage error: none of them may be one of the files they read.
#pragma once

#include <string>
#include <vector>

#include "cli/link_options.h"

namespace kb::cli {

// "" or what is wrong when the output at path (said as "-o FILE") is the
// same file as one of the inputs, through links too: nothing is written
// then. "-" is standard output, no file.
std::string OutputOverInput(const std::string& output, const std::string& path,
                            const std::vector<std::string>& inputs);

// The same for a radio job's files: the simulated radios' memory files, the
// log, and the programming file when the job writes it (read).
std::string LinkFilesOverInputs(const LinkOptions& options, bool writes_file);

}  // namespace kb::cli
