// A new VHF set on the headless platform, the printer pointed at a
// scratch file, and the report cut into its lines.
#pragma once

#include <string>
#include <vector>

#include "model/new_set.h"
#include "files/drives.h"
#include "model/program_data.h"
#include "platform/options.h"
#include "support/fake_lp.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb::test {

// n spaces.
inline std::string Sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The report as its lines, each sent with CR LF; the form feed after the
// last line ends it. A stream without that ending gives one line saying so.
inline std::vector<std::string> ReportLines(const std::string& bytes) {
  if (bytes.size() < 3 || bytes.substr(bytes.size() - 3) != "\r\n\f") return {"(no CR LF FF at the end)"};
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  return lines;
}

// The lines joined as the printer gets them.
inline std::string ReportOf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s + "\f";
}

class ReportTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetColor();
    MakeDefaultSet(GetCurDirText());
    data.JFlag = 1;
    saved_printer_ = platform::Settings().printer;
    platform::Settings().printer = Printed().string();
  }
  void TearDown() override { platform::Settings().printer = saved_printer_; }

  std::filesystem::path Printed() const { return scratch / "report.prn"; }

  ScratchDir scratch;

 private:
  std::string saved_printer_;
};

}  // namespace kb::test
