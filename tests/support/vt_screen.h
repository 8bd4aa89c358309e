// A small model of an ANSI terminal (xterm, tmux, the Linux console, a
// VT100, the FreeBSD console), for checking what the presenter sends: the
// cells with their colours and attributes, the cursor, the modes. Every
// sequence it does not know is recorded, and so is every scroll, which the
// presenter never causes.
//
//   VtScreen vt(80, 25);
//   vt.feed(bytes);
//   EXPECT_EQ(vt.at(0, 0).ch, U'╔');
//   EXPECT_TRUE(vt.unknown.empty());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb::test {

constexpr std::uint8_t kVtBold = 1, kVtDim = 2, kVtUnderline = 4, kVtBlink = 8, kVtReverse = 16;

struct VtCell {
  char32_t ch = U' ';
  int fg = -1;  // terminal colour number, -1 the default
  int bg = -1;
  std::uint8_t attrs = 0;
  bool operator==(const VtCell&) const = default;
};

// The same to the eye: a blank shows its background (and reverse or
// underline) only.
bool LooksSame(const VtCell& a, const VtCell& b);

class VtScreen {
 public:
  // xenl: writing the last column leaves the cursor there until the next
  // character (xterm, tmux, the Linux console, the VT100); otherwise the
  // cursor wraps at once.
  VtScreen(int cols, int rows, bool xenl = true);

  void feed(std::string_view bytes);
  const VtCell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * cols_ + x)]; }
  // The cells' characters of a row, from column x, n of them.
  std::u32string text(int x, int y, int n) const;

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int cursor_x = 0, cursor_y = 0;
  bool cursor_visible = true;
  int cursor_style = 0;  // DECSCUSR, 0 the terminal's own
  bool alternate = false;
  bool keypad = false;
  bool insert = false;
  bool autowrap = true;
  VtCell pen;  // the colours and attributes characters are written in
  int scrolls = 0;
  int bells = 0;
  std::vector<std::string> unknown;

 private:
  void print(char32_t ch);
  void control(char c);
  void escape(std::string_view seq);
  void csi(std::string_view params, std::string_view inter, char final);
  void sgr(const std::vector<int>& p);
  void line_feed();
  void scroll_up();
  void erase(int x0, int y0, int x1, int y1);  // inclusive, row by row
  void move(int x, int y);

  int cols_, rows_;
  bool xenl_;
  bool pending_wrap_ = false;
  int top_ = 0, bottom_;
  char32_t last_ = U' ';
  int saved_x_ = 0, saved_y_ = 0;
  std::vector<VtCell> cells_;
  std::vector<VtCell> other_;  // the screen not shown (main or alternate)
  std::string partial_;        // an escape sequence or UTF-8 character cut between feeds
};

}  // namespace kb::test
