#include "report/report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "model/freq_rules.h"
#include "model/program_data.h"
#include "report/customer.h"
#include "report/printer_output.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr std::string_view kLabelIndent = "                                              ";

// Month first, with month and day filled to two digits: month 3, day 7 starts the text with
// 03/07/. snprintf ends the text within the 32 characters, so the return can read up to the NUL.
std::string DateText(platform::Date d) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02d/%02d/%04d", d.month, d.day, d.year);
  return text.data();
}

// A value of the set or a name, as the report prints it: up to a NUL, each
// control character a space. A file may hold any byte in these fields, and a
// control would reach the printer (or a terminal) as a command; a set the
// editor can make holds none, so its report keeps every byte.
std::string Field(std::string_view text) {
  std::string out(text.substr(0, text.find('\0')));
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

// A line ended, as every line of the report is.
void PrintLine(std::string& out, std::string_view text) {
  PrintString(out, text);
  PrtCrLf(out, 1);
}

void PrintHeading(std::string& out, std::string_view customer, std::string_view printed_by,
                  platform::Date date) {
  PrtCrLf(out, 2);
  PrintLine(out, "                               ## Radio Data ## ");
  PrtCrLf(out, 1);
  const std::array<std::pair<std::string_view, std::string>, 4> fields{{
      {"Date       : ", DateText(date)},
      {"Customer   : ", Field(customer)},
      {"Serial No. : ", Field(data.SerNo)},
      {"Printed By : ", Field(printed_by)},
  }};
  for (const auto& [label, value] : fields) {
    PrintString(out, kLabelIndent);
    PrintString(out, label);
    PrintLine(out, value);
  }
  PrintLine(out, "[1] Channel List");
  PrtCrLf(out, 1);
  PrintLine(out, std::string(78, '-'));
  PrintLine(out, "Ch |  R-Frq  | R-Ton |  T-Frq  | T-Ton | Spc | BCL | BCLO | Scan | PNT | TxIn ");
  PrintLine(out, std::string(78, '='));
}

// A tone column: the tone or code digits of its text and a space, or the
// text of no tone or of an external tone.
void PrintTone(std::string& out, int kind, const std::string& text, std::string_view external) {
  switch (kind) {
    case kToneNone:
      PrintString(out, " NO ");
      break;
    case kToneCtcss:
    case kToneDcs: {
      // Characters 6 to 11 of the 11-character text; a short text is blank-filled.
      std::string digits = text.size() > 5 ? Field(text.substr(5, 6)) : std::string();
      digits.resize(6, ' ');
      PrintString(out, digits);
      MovPHead(out, 1);
      break;
    }
    case kToneExternal:
      PrintString(out, external);
      break;
    default:
      break;
  }
}

// Both answers are three characters wide, so a flag's value does not shift the columns after it.
std::string_view OnOff(int flag) { return flag != 0 ? "On " : "Off"; }

void PrintChannel(std::string& out, int number, const data_buffer& ch) {
  PrintString(out, TwoDigits(number));
  MovPHead(out, 2);
  PrintString(out, Field(ch.RxFStr));
  MovPHead(out, 3);
  PrintTone(out, ch.RxTKind, ch.RxTStr, "Ext ");
  MovPHead(out, 3);
  PrintString(out, Field(ch.TxFStr));
  MovPHead(out, 3);
  PrintTone(out, ch.TxTKind, ch.TxTStr, " Ext");
  MovPHead(out, 3);
  PrintString(out, ch.RefFreq != 0 ? "12.5" : " 25 ");
  MovPHead(out, 3);
  PrintString(out, OnOff(ch.BCL));
  MovPHead(out, 3);
  PrintString(out, OnOff(ch.BCLO));
  MovPHead(out, 4);
  PrintString(out, OnOff(ch.ScanFDs));
  MovPHead(out, 4);
  PrintString(out, OnOff(ch.PenaltyTimer));
  MovPHead(out, 3);
  PrintString(out, OnOff(ch.TxInhibit == 0));  // 1 means transmission allowed
  MovPHead(out, 4);
  PrtCrLf(out, 1);
  PrintLine(out, std::string(76, '-'));
}

void PrintChannelTable(std::string& out) {
  // MaxChNo is held to the number of slots so that the loop cannot index past ChBuf; a count of
  // zero prints no rows.
  int count = std::min(data.MaxChNo, kChannelSlots);
  for (int k = 0; k < count; ++k) {
    // The receive frequency alone decides whether a channel is listed. Skipped channels keep their
    // numbers: with only slots 0 and 2 filled, the rows are numbered 1 and 3.
    if (ChkFreq(data.ChBuf[static_cast<size_t>(k)].RxFStr) == 2) {
      PrintChannel(out, k + 1, data.ChBuf[static_cast<size_t>(k)]);
    }
  }
}

// The text of a stored value; nothing for a value without one.
template <size_t N>
std::string_view ValueText(const std::array<std::string_view, N>& texts, int value) {
  // The range test covers negative values and values past the table; the option line then ends
  // after its arrow. For example, 2 in kPowerSaveText gives 600msec, while 5 gives nothing.
  return value >= 0 && value < static_cast<int>(N) ? texts[static_cast<size_t>(value)] : "";
}

// These tables are indexed directly by the stored setting, so the order of the texts is part of
// the data's meaning.
constexpr std::array<std::string_view, 5> kPowerSaveText{"    Off", "300msec", "600msec",
                                                         "900msec", "1200msec"};
// Ten seconds a step here; the time-out picker counts fifteen.
constexpr std::array<std::string_view, 16> kTimeOutText{
    "off    ", "10  sec", "20  sec", "30  sec", "40  sec", "50  sec", "60  sec", "70 sec",
    "80 sec",  "90 sec",  "100 sec", "110 sec", "120 sec", "130 sec", "140 sec", "150 sec"};
constexpr std::array<std::string_view, 5> kAttackText{"disable", "1 sec", "2 sec", "3 sec",
                                                      "4 sec"};
constexpr std::array<std::string_view, 5> kResumeText{"Disable", "1 sec", "2 sec", "3 sec",
                                                      "4 sec"};
// Half a second a step starting at 0.5: a stored 3 prints 2.0 sec.
constexpr std::array<std::string_view, 5> kSampleText{"0.5  sec", "1.0 sec", "1.5  sec",
                                                      "2.0  sec", "2.5  sec"};

// One option line: its caption, the spaces before the arrow, the arrow and the value.
void PrintOption(std::string& out, std::string_view caption, int gap, std::string_view arrow,
                 std::string_view value) {
  // The value may be a view of a temporary string made by the caller. It lives until the call
  // ends, and PrintLine has copied its characters by then.
  PrintString(out, caption);
  MovPHead(out, gap);
  PrintString(out, arrow);
  PrintLine(out, value);
}

void PrintOptions(std::string& out) {
  constexpr std::string_view kArrow = " => ";
  PrintOption(out, "    (1) Last Channel No  ", 8, "=> ", Field(data.LastChStr) + " CH");
  PrintOption(out, "    (2) Home Channel No  ", 7, kArrow,
              data.HomeChEd != 0 ? Field(data.HomeChStr) + " CH" : "Off");
  PrintOption(out, "    (3) Power Saving time", 7, kArrow, ValueText(kPowerSaveText, data.PSavTim));
  PrintOption(out, "    (4) Tx Time Out Timer", 7, kArrow, ValueText(kTimeOutText, data.TOTTime));
  PrintOption(out, "    (5) Beep Tone         ", 6, kArrow,
              data.BeepEd != 0 ? "Disable" : "Enable");
  if (data.ScanEd == 0) {
    PrintOption(out, "    (6) Scan            ", 8, kArrow, "Disable");
    return;
  }
  PrintOption(out, "    (6) Scan            ", 8, kArrow, "Enable");
  PrintOption(out, "       (6-1)Attack Time ", 8, kArrow, ValueText(kAttackText, data.ScanWTime));
  PrintOption(out, "       (6-2)Resume Time ", 8, kArrow, ValueText(kResumeText, data.ScanDTime));
  if (data.PScanEd == 0) {
    PrintOption(out, "    (7) Priority Scan     ", 19, kArrow, "disable");
    return;
  }
  PrintOption(out, "    (7) Priority Scan     ", 19, kArrow, "Enable");
  PrintOption(out, "       (7-1) Priority Channel Sample Period", 2, kArrow,
              ValueText(kSampleText, data.PriSTime));
  PrintOption(out, "       (7-2) Priority Channel No.", 12, kArrow, Field(data.PriChStr) + " Ch");
}

}  // namespace

// Starts from an empty string at each call and changes nothing in the data, so equal settings,
// names and date give equal bytes.
std::string ReportBytes(std::string_view customer, std::string_view printed_by,
                        platform::Date date) {
  std::string out;
  PrintHeading(out, customer, printed_by, date);
  PrintChannelTable(out);
  PrtCrLf(out, 1);
  PrintLine(out, "[2] System Options List");
  PrtCrLf(out, 1);
  PrintOptions(out);
  // The form feed comes after the last option line, so that the printer ejects the finished page.
  out += '\f';
  return out;
}

void PrintAll() {
  std::string customer;
  std::string printed_by;
  if (AskCustomerInfo(customer, printed_by)) {
    ytSetCurShape(ui.OFF);
    platform::PrintJob job;
    if (PrintInit(job) == 0) {
      ytOutReference(ui.black, ui.gray, " Printing...");
      platform::Present();  // the user sees it while the job goes out
      SendPrintJob(job, ReportBytes(customer, printed_by, platform::Today()));
    }
  }
}

}  // namespace kb
