// Pieces of the channel grid shared by its drawing, editing and paging code.
#pragma once

#include <string>

namespace kb::grid {

constexpr int kFirstRow = 6;  // screen row of a page's first channel
constexpr int kLastRow = 22;  // screen row of a page's ninth channel
constexpr int kPageRows = 9;
constexpr int kFieldLen = 8;  // "150.1250"
constexpr int kPointAt = 3;   // offset of the point, never typed over
constexpr int kLastOffset = 7;
constexpr int kRxFreqX = 20, kRxToneX = 35, kTxFreqX = 50, kTxToneX = 65;

inline constexpr const char* kEmptyFreq = "___.____";
inline constexpr const char* kInvalidFreqMsg =
    " Invalid frequency entered. Press any key to continue... ";

int FieldStart();           // first screen column of the current frequency field
std::string& EditBuffer();  // RxFBuf or TxFBuf, after the current column
int PageRow();              // 0..8: row of the current channel on its page
int PageTop();              // record index of the page's first channel

// Reloads the current frequency field from the record, puts the cursor on
// its start and shows the buffer as the current cell.
void LoadField();

// Unmarks the current channel and cell, and marks them again.
void UnmarkRow();
void MarkRow();

// Moves the rows of the page by one channel; rows coming in are blank.
// with_mono_fill: also repaint the frame behind the new row in variant "3".
void ScrollPageUp(bool with_mono_fill);
void ScrollPageDown();

// Channel moves of the grid keys.
void ChannelUp();
void ChannelDown();
void PageUp();
void PageDown();
void PageFirstRow();
void PageLastRow();
void FirstChannel();
void LastChannel();

}  // namespace kb::grid
