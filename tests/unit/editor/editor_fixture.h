// A fresh editing screen (the default set of a band, drawn as a new set
// draws it) in a chosen display variant, and helpers to drive the grid.
#pragma once

#include <initializer_list>
#include <string>

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "editor/grid.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb::test {


// The display variant as start-up leaves it: palette and cursor shapes.
inline void UseVariant(char v) {
  ui.VIDEOMODE = v;
  SetColor();
  if (v == '3') {
    ui.OFF = 1;
    ui.HCURSOR = 0;
    ui.ICURSOR = 0;
  }
}

class GridTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Start(1, 1);
  }
  // Everything back to load time, then a new set in the variant.
  void Restart(char variant, char model) {
    hl = ResetAll();
    Start(variant, model);
  }
  // A new default set of the band, drawn in the variant.
  void Start(char variant, char model) {
    UseVariant(variant);
    data.MODEL = model;
    NewFile(kNewSetOfBand, GetCurDirText());
  }
  // Keys straight into the grid, one InputData call each.
  void Press(std::initializer_list<int> keys) {
    for (int k : keys) InputData(k);
  }
  void TypeInGrid(const std::string& text) {
    for (char c : text) InputData(platform::CharKey(static_cast<unsigned char>(c)));
  }
  // A channel record with a valid receive and transmit frequency.
  static void Program(int rec, const std::string& rx, const std::string& tx) {
    data.ChBuf[rec].RxFStr = rx;
    data.ChBuf[rec].TxFStr = tx;
  }
  // Redraws the page and the marks after a test changed records directly.
  static void Redraw() {
    int top = data.WorkCh - (data.JobY - 6) / 2;
    ShowChNo(6, static_cast<unsigned char>(top), static_cast<unsigned char>(top + 8));
    MarkJobCh();
    MarkJobRng();
  }
  static int CursorX() { return platform::Video().cur_x; }
  static int CursorY() { return platform::Video().cur_y; }
  static int Shape() { return platform::Video().cur_shape; }
  // The label of a channel as the grid draws it: "  Ch  1  ".
  static std::string LabelText(int ch) {
    std::string n = std::to_string(ch);
    return "  Ch" + std::string(3 - n.size(), ' ') + n + "  ";
  }
  // The channel number shown in the label on row y.
  static int LabelOn(int y) { return std::stoi(ScreenText(8, 10, y)); }
};

}  // namespace kb::test
