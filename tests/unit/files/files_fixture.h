// A programming set of a few channels, C: on a temporary tree, and reading
// what the headless console last presented.
#pragma once

#include <functional>
#include <string>

#include "shell/menu_commands.h"
#include "model/new_set.h"
#include "support/drive_tree.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "support/fixture.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb::test {

class FilesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetColor();
    MapDrive('C', tree.Dir("c").string());
    MakeDefaultSet(GetCurDirText());
    data.SerNo = "123456";
    data.PriChStr = "05";
    data.HomeChStr = "12";
    data.TOTTime = 12;
    SetChannel(0, "148.0125", "150.1375");
    SetChannel(41, "174.9875", "___.____");
    data.JFlag = 1;
  }

  static void SetChannel(int k, const std::string& rx, const std::string& tx) {
    auto& ch = data.ChBuf[static_cast<std::size_t>(k)];
    ch.RxFStr = rx;
    ch.TxFStr = tx;
    ch.RxInhibit = 1;
    ch.TxInhibit = tx != "___.____";
    ch.RefFreq = 1;
  }

  std::string CFile(const std::string& name) const { return TempTree::Read(tree / ("c/" + name)); }

  // The bytes of a complete programming file of the set in memory.
  static std::string ProgramFile() {
    ConParaEep();
    return FormatProgramFile();
  }
  // Runs a command over the keys queued: it reads them all and leaves the
  // window stack as it found it.
  void Run(void (*command)()) {
    RunCommand(command);
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(windows.WCnT, 0);
  }
  // Runs a command until it waits for a key beyond those queued; the
  // console's last picture is then what the user sees at that point.
  static void Until(void (*command)()) {
    EXPECT_THROW(RunCommand(command), platform::KeysExhausted);
  }

  TempTree tree;
};

}  // namespace kb::test
