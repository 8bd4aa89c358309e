/*
 * Parses the options, then serves the line unless parsing returned an exit status.
 */
#include "radiosim/radiosim.h"

int main(int argc, char** argv) {
  kb::radiosim::Options options;
  if (int status = kb::radiosim::ParseOptions(argc, argv, options); status >= 0) return status;
  return kb::radiosim::Run(options);
}
