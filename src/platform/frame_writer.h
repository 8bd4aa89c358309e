// The bytes that take a terminal from what it shows to a new screen image,
// worked out from the terminal's description: only the cells that changed,
// a colour or attribute only where it changes (the terminal keeps them from
// one frame to the next), and the cheapest cursor moves. The console sends
// them; nothing else writes to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kb::platform {

// What the writer uses of a terminal description. Templates take parameters
// (tiparm); the other strings are ready to send. Empty: the terminal has none.
struct TerminalCaps {
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, ich, csr, ech, rep;  // templates
  std::string setaf, setab, setf, setb, sgr, ss;       // templates (ss: Ss, DECSCUSR)
  std::string cuf1, cub1, cuu1, cud1, cr, home;
  std::string sgr0, op, bold, dim, blink, rev, smso, smul;
  std::string clear;  // home, then erase
  std::string civis, cnorm, cvvis, se;
  std::string smam, rmam, smir, rmir, ich1;
  std::string rmkx, rmcup, bel;
  int colors = 0;
  int pairs = 0;
  int ncv = 0;  // attributes that do not combine with colours
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only at the next character (the eat-newline glitch)
  bool msgr = false;  // the cursor may move with attributes on
  bool bce = false;   // erasing fills with the background colour
};

// The description of the terminal that ncurses has current.
TerminalCaps CurrentTerminalCaps();

enum class Colours { Mono, Eight, Sixteen };

// A cell's rendition on the terminal: PC colour numbers (-1 the terminal's
// own) and attribute bits.
struct Look {
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  std::uint8_t attrs = 0;
  bool operator==(const Look&) const = default;
};
constexpr std::uint8_t kBold = 1, kDim = 2, kBlink = 4, kReverse = 8, kUnderline = 16;

class FrameWriter {
 public:
  FrameWriter(TerminalCaps caps, bool utf8);

  // The terminal's size. What it shows is forgotten: the next frame or
  // notice paints it anew.
  void set_size(int cols, int rows);

  // The bytes that show the image centred on the terminal, the cursor at its
  // cell in its shape; an image drawn for a monochrome adapter in that
  // adapter's looks, in the terminal's own colours.
  std::string frame(const ScreenImage& screen);
  // Lines of plain text from the top-left of a cleared screen, broken at
  // spaces where the terminal is narrower, in the terminal's own colours;
  // the cursor hidden at the top-left.
  std::string notice(const std::vector<std::string>& lines);
  // Attributes and colours reset, the cursor shown in the terminal's own
  // shape, keypad mode off, the screen cleared and the shell's screen back:
  // what leaving sends (and the signal handlers, whatever the state).
  std::string leave() const;
  std::string bell() const { return caps_.bel; }

 private:
  void build_looks();
  void paint_anew();
  int put_run(const ScreenImage& screen, int x, int y);
  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr);
  void put_corner(int x, int y, std::uint8_t glyph, const Look& look);
  void put_glyph(std::uint8_t glyph);
  void pen_to(const Look& to);
  void reset_pen();
  void move_to(int tx, int ty);
  std::optional<std::string> horizontal(int from, int to, int row) const;
  std::optional<std::string> vertical(int from, int to) const;
  std::optional<std::string> resend(int row, int from, int to) const;
  std::string attrs_on(std::uint8_t attrs) const;
  std::string colour_codes(const Look& to, bool all) const;
  void set_visibility(int level);
  void show_cursor(int shape);

  TerminalCaps caps_;
  Colours colours_ = Colours::Mono;
  bool ansi_ = false;  // colours and attributes go out as one ANSI SGR sequence
  bool erase_ = false;   // runs of blanks can be erased (ech with bce)
  bool repeat_ = false;  // runs of a character can be repeated (REP)
  std::string reset_;     // the pen to the terminal's own colours, no attributes
  std::uint8_t plain_attrs_ = 0;   // attributes the terminal can show and take back
  std::uint8_t colour_attrs_ = 0;  // ... of those, the ones that combine with colours
  bool mono_adapter_ = false;      // the screen is drawn for a monochrome adapter
  std::array<Look, 256> looks_{};
  std::array<bool, 256> blank_{};  // the attribute is drawn as blanks
  std::array<std::string, 256> glyphs_{};  // all one column wide

  int cols_ = kCols, rows_ = kRows, ox_ = 0, oy_ = 0;
  std::array<std::uint8_t, kCols * kRows * 2> shown_{};
  bool shown_valid_ = false;
  bool region_due_ = true;  // the scrolling region to set to the whole size
  Look pen_{};
  bool pen_known_ = false;
  int cx_ = 0, cy_ = 0;
  bool cursor_known_ = false;
  int visibility_ = -1;  // civis 0, cnorm 1, cvvis 2 last sent
  int style_ = -1;       // DECSCUSR value last sent
  std::string out_;
};

}  // namespace kb::platform
