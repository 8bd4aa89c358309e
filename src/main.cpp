/*
 * Passes the arguments to the command line and returns its result.
 */
#include "cli/command_line.h"

int main(int argc, char** argv) { return kb::cli::Main(argc, argv); }
