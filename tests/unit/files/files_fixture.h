// A programming set of a few channels, C: on a temporary tree, and reading
// what the headless console last presented.
#pragma once

#include <string>

#include "support/drive_tree.h"
#include "files/drives.h"
#include "model/new_file.h"
#include "model/program_data.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb::test {

class FilesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetColor();
    MapDrive('C', tree.Dir("c").string());
    MakeDefaultSet();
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

  // Text of row y, columns x1 to x2, as last presented (while a key was awaited).
  std::string Shown(int x1, int x2, int y) const {
    std::string s;
    for (int x = x1; x <= x2; ++x)
      s += static_cast<char>(hl.console->last.cells[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)]);
    return s;
  }
  std::string CFile(const std::string& name) const { return TempTree::Read(tree / ("c/" + name)); }

  TempTree tree;
};

}  // namespace kb::test
