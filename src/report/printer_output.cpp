/*
 * Opens a print job, builds its text and sends it, with a message window for each failure. The
 * text routines only append to the caller's string; the printer is touched on opening and on
 * sending.
 */
#include "report/printer_output.h"

#include <cerrno>
#include <string>

#include "platform/options.h"
#include "ui/message.h"

namespace kb {

int PrintInit(platform::PrintJob& job) {
  const std::string& destination = platform::Settings().printer;
  int err = platform::OpenPrinter(destination, job);
  if (err == 0) return 0;
  if (err == ENOENT && destination == platform::kSpoolPrinter) {
    MessageWindow(" " + std::string(kNoSpooler) + " ");
  } else {
    MessageWindow(kPrinterError);
  }
  return -1;
}

void MovPHead(std::string& out, int cnt) {
  if (cnt > 0) out.append(static_cast<size_t>(cnt), ' ');
}

void PrtCrLf(std::string& out, int cnt) {
  for (int i = 0; i < cnt; ++i) out += "\r\n";
}

void PrintString(std::string& out, std::string_view string) {
  // Without a NUL, find gives npos and substr takes the whole string.
  out += string.substr(0, string.find('\0'));
}

void SendPrintJob(platform::PrintJob& job, std::string_view bytes) {
  // The write is an argument, so it runs before the close, and the job is closed even when the
  // write failed.
  int err = platform::ClosePrinter(job, platform::WritePrinter(job, bytes));
  if (err != 0) MessageWindow(kPrinterError);
}

}  // namespace kb
