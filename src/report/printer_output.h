// Printer output: the readiness check, the three routines the report is
// built from, and the sending of a job.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer.h"

namespace kb {

inline constexpr std::string_view kPrinterError = " Printer Error !";
// What printing to the print queue says when there is no lp to take the job.
inline constexpr std::string_view kNoSpooler = "lp not found: install cups-client or use --printer FILE";

// Opens the printer chosen on the command line for one job. 0 when it is
// ready; -1 after " Printer Error !" (or kNoSpooler) when it is not.
int PrintInit(platform::PrintJob& job);

// The routines append to the bytes of the job being built.
void MovPHead(std::string& out, int cnt);                // cnt spaces
void PrtCrLf(std::string& out, int cnt);                 // cnt line ends, CR LF
void PrintString(std::string& out, std::string_view string);  // up to a NUL, if any

// Sends the job's bytes and ends the job; " Printer Error !" when they did
// not all reach the printer.
void SendPrintJob(platform::PrintJob& job, std::string_view bytes);

}  // namespace kb
