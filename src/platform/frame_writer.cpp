#include "platform/frame_writer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/terminfo.h"
#include "platform/utf8.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

namespace kb::platform {
namespace {

// PC colour number (0-7) to the ANSI colour of the same name.
constexpr std::array<int, 8> kAnsi{0, 4, 2, 6, 1, 5, 3, 7};
// Brightness order of the eight backgrounds, for monochrome terminals.
constexpr std::array<int, 8> kLuminance{0, 1, 4, 5, 2, 3, 6, 7};
constexpr int kGreen = 2;
// The no_color_video bits of the attributes used here.
constexpr int kNcvUnderline = 2, kNcvReverse = 4, kNcvBlink = 8, kNcvDim = 16, kNcvBold = 32;
// Unchanged cells worth sending again in place of a cursor move.
constexpr int kMostResent = 6;

std::string Raw(const char* name) {
  const char* s = TerminfoString(name);
  return s != nullptr ? s : "";
}

std::string Ready(const char* name) {
  std::string raw = Raw(name);
  return raw.empty() ? raw : ExpandCapability(raw.c_str());
}

std::string Param(const std::string& tmpl, int a, int b = 0) {
  if (tmpl.empty()) return "";
  return ExpandCapability(tiparm(tmpl.c_str(), a, b));
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Sgr(int n) { return "\033[" + std::to_string(n) + "m"; }

int AnsiForeground(int pc) { return pc < 8 ? 30 + kAnsi[pc] : 90 + kAnsi[pc - 8]; }

// Lines of plain text broken at spaces to fit width columns; a word longer
// than a line is cut where the line ends.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines, std::size_t width) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (rest.size() > width) {
      std::size_t space = rest.rfind(' ', width);
      if (space == std::string_view::npos || space == 0) {
        out.emplace_back(rest.substr(0, width));
        rest.remove_prefix(width);
      } else {
        out.emplace_back(rest.substr(0, space));
        rest.remove_prefix(space + 1);
      }
    }
    out.emplace_back(rest);
  }
  return out;
}

// A look, and whether the attribute shows no character at all.
struct Rendition {
  Look look;
  bool blank = false;
};

// A PC attribute on a colour display. With 16 colours the foreground is one
// of 16; with 8 a bright one is bold. Black on black is drawn as blanks,
// gray on black. Without colours the light backgrounds (cyan, brown, gray)
// are reversed, bright foregrounds bold, and blue on black underlined (the
// monochrome adapter's underline); green stays unreversed, so that what the
// colour screens mark on green (a menu's bar among items on gray, the tone
// picker's choice among entries on cyan) or on gray (the grid's current cell
// among cells on green) is still told apart. Bit 7 blinks.
Rendition ColourLook(Colours colours, int a) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  Rendition r;
  std::uint8_t attrs = (a & 0x80) ? kBlink : 0;
  switch (colours) {
    case Colours::Sixteen:
      r.look = {static_cast<std::int8_t>(fg), static_cast<std::int8_t>(bg), 0};
      if (fg == 0 && bg == 0) {
        r.look.fg = 7;
        r.blank = true;
      }
      break;
    case Colours::Eight:
      r.look = {static_cast<std::int8_t>(fg & 7), static_cast<std::int8_t>(bg), 0};
      if (fg & 8) attrs |= (fg & 7) == 0 && bg == 0 ? kDim : kBold;  // dark gray on black: dim
      if ((fg & 7) == 0 && bg == 0) {
        r.look.fg = 7;
        r.blank = (fg & 8) == 0;
      }
      break;
    case Colours::Mono:
      if (kLuminance[bg] > kLuminance[kGreen]) attrs |= kReverse;
      if (fg & 8) attrs |= kBold;
      if (fg == 1 && bg == 0) attrs |= kUnderline;
      break;
  }
  r.look.attrs = attrs;
  return r;
}

// A PC attribute as a monochrome adapter shows it, which knows no colours:
// 00h, 08h, 80h and 88h nothing; background 7 with foreground 0 or 8 reverse
// video; foreground 1 or 9 on background 0 underlined; the intensity bit
// bold, bit 7 blinking; every other attribute normal text.
Rendition MonoAdapterLook(int a) {
  Rendition r;
  if ((a & 0x77) == 0) {
    r.blank = true;
    return r;
  }
  const int fg = a & 0x07, bg = (a >> 4) & 0x07;
  std::uint8_t attrs = 0;
  if (bg == 7 && fg == 0) attrs |= kReverse;
  if (bg == 0 && fg == 1) attrs |= kUnderline;
  if (a & 0x08) attrs |= kBold;
  if (a & 0x80) attrs |= kBlink;
  r.look.attrs = attrs;
  return r;
}

// Keeps the shorter of two ways; nullopt stands for no way at all.
void Keep(std::optional<std::string>& best, std::optional<std::string> way) {
  if (way && (!best || way->size() < best->size())) best = std::move(way);
}

}  // namespace

TerminalCaps CurrentTerminalCaps() {
  TerminalCaps c;
  c.cup = Raw("cup");
  c.hpa = Raw("hpa");
  c.vpa = Raw("vpa");
  c.cuf = Raw("cuf");
  c.cub = Raw("cub");
  c.cuu = Raw("cuu");
  c.cud = Raw("cud");
  c.ich = Raw("ich");
  c.csr = Raw("csr");
  c.ech = Raw("ech");
  c.rep = Raw("rep");
  c.setaf = Raw("setaf");
  c.setab = Raw("setab");
  c.setf = Raw("setf");
  c.setb = Raw("setb");
  c.sgr = Raw("sgr");
  c.ss = Raw("Ss");
  c.cuf1 = Ready("cuf1");
  c.cub1 = Ready("cub1");
  c.cuu1 = Ready("cuu1");
  c.cud1 = Ready("cud1");
  c.cr = Ready("cr");
  c.home = Ready("home");
  c.sgr0 = Ready("sgr0");
  c.op = Ready("op");
  c.bold = Ready("bold");
  c.dim = Ready("dim");
  c.blink = Ready("blink");
  c.rev = Ready("rev");
  c.smso = Ready("smso");
  c.smul = Ready("smul");
  c.clear = Ready("clear");
  if (c.clear.empty()) c.clear = Param(c.cup, 0, 0) + Ready("ed");
  c.civis = Ready("civis");
  c.cnorm = Ready("cnorm");
  c.cvvis = Ready("cvvis");
  // The terminal's own cursor: Se, or style 0 where it has none.
  if (!c.ss.empty()) {
    c.se = Ready("Se");
    if (c.se.empty()) c.se = Param(c.ss, 0);
  }
  c.smam = Ready("smam");
  c.rmam = Ready("rmam");
  c.smir = Ready("smir");
  c.rmir = Ready("rmir");
  c.ich1 = Ready("ich1");
  c.rmkx = Ready("rmkx");
  c.rmcup = Ready("rmcup");
  c.bel = Ready("bel");
  if (c.bel.empty()) c.bel = Ready("flash");
  c.colors = TerminfoNumber("colors");
  c.pairs = TerminfoNumber("pairs");
  c.ncv = TerminfoNumber("ncv");
  c.am = TerminfoFlag("am");
  c.xenl = TerminfoFlag("xenl");
  c.msgr = TerminfoFlag("msgr");
  c.bce = TerminfoFlag("bce");
  return c;
}

FrameWriter::FrameWriter(TerminalCaps caps, bool utf8) : caps_(std::move(caps)) {
  const TerminalCaps& c = caps_;
  bool ansi_order = !c.setaf.empty() && !c.setab.empty();
  bool pc_order = !c.setf.empty() && !c.setb.empty();
  if (ansi_order || pc_order) {
    if (c.colors >= 16 && c.pairs >= 128) {
      colours_ = Colours::Sixteen;
    } else if (c.colors >= 8 && c.pairs >= 64) {
      colours_ = Colours::Eight;
    }
  }

  // Colour codes of the standard form go out as one SGR sequence, together
  // with the attributes when theirs are standard too.
  if (colours_ != Colours::Mono && ansi_order) {
    ansi_ = true;
    int foregrounds = colours_ == Colours::Sixteen ? 16 : 8;
    for (int pc = 0; pc < foregrounds && ansi_; ++pc) {
      int n = kAnsi[pc & 7] + (pc & 8);
      ansi_ = Param(c.setaf, n) == Sgr(AnsiForeground(pc));
    }
    for (int pc = 0; pc < 8 && ansi_; ++pc) ansi_ = Param(c.setab, kAnsi[pc]) == Sgr(40 + kAnsi[pc]);
    for (auto [cap, n] : {std::pair{&c.bold, 1}, {&c.dim, 2}, {&c.blink, 5}})
      if (!cap->empty() && *cap != Sgr(n)) ansi_ = false;
  }

  // Attributes the terminal can show, and take back; with colours, those
  // that combine with them.
  if (ansi_ || !c.sgr0.empty() || !c.sgr.empty()) {
    if (!c.bold.empty()) plain_attrs_ |= kBold;
    if (!c.dim.empty()) plain_attrs_ |= kDim;
    if (!c.blink.empty()) plain_attrs_ |= kBlink;
    if (!c.rev.empty() || !c.smso.empty()) plain_attrs_ |= kReverse;
    if (!c.smul.empty()) plain_attrs_ |= kUnderline;
  }
  colour_attrs_ = plain_attrs_;
  if (colours_ != Colours::Mono) {
    for (auto [bit, attr] : {std::pair{kNcvUnderline, kUnderline}, {kNcvReverse, kReverse},
                             {kNcvBlink, kBlink}, {kNcvDim, kDim}, {kNcvBold, kBold}})
      if (c.ncv & bit) colour_attrs_ &= static_cast<std::uint8_t>(~attr);
  }
  reset_ = ansi_ ? "\033[m" : (colours_ != Colours::Mono ? c.op : "") + c.sgr0;
  erase_ = c.bce && !c.ech.empty();
  // REP of the standard form, which repeats whatever character came last.
  repeat_ = !c.rep.empty() && Param(c.rep, 'x', 5) == "x\033[4b";
  build_looks();
  for (int ch = 0; ch < 256; ++ch) {
    auto b = static_cast<std::uint8_t>(ch);
    if (utf8) {
      AppendUtf8(Cp437ToUnicode(b), glyphs_[ch]);
    } else {
      glyphs_[ch] = std::string(1, Cp437ToAscii(b));
    }
  }
}

// Each attribute's look on the terminal, for the screen as it is drawn:
// for a colour display, or for a monochrome adapter.
void FrameWriter::build_looks() {
  for (int a = 0; a < 256; ++a) {
    Rendition r = mono_adapter_ ? MonoAdapterLook(a) : ColourLook(colours_, a);
    // The monochrome adapter's looks are in the terminal's own colours.
    r.look.attrs &= mono_adapter_ || colours_ == Colours::Mono ? plain_attrs_ : colour_attrs_;
    looks_[a] = r.look;
    blank_[a] = r.blank;
  }
}

void FrameWriter::set_size(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  ox_ = std::max(0, (cols - kCols) / 2);
  oy_ = std::max(0, (rows - kRows) / 2);
  shown_valid_ = false;
  cursor_known_ = false;
  region_due_ = true;
}

// The whole screen as the terminal shows it after a clear. A cleared cell
// looks like gray on black only in the terminal's own colours.
void FrameWriter::paint_anew() {
  reset_pen();
  if (region_due_) out_ += Param(caps_.csr, 0, rows_ - 1);  // all rows scroll, cursor home
  region_due_ = false;
  out_ += caps_.clear;
  cx_ = cy_ = 0;
  cursor_known_ = true;
  shown_valid_ = colours_ == Colours::Mono || mono_adapter_;
  if (shown_valid_) {
    for (std::size_t i = 0; i < shown_.size(); i += 2) {
      shown_[i] = ' ';
      shown_[i + 1] = 0x07;
    }
  }
}

std::string FrameWriter::frame(const ScreenImage& screen) {
  out_.clear();
  if (screen.monochrome != mono_adapter_) {
    mono_adapter_ = screen.monochrome;
    build_looks();
    shown_valid_ = false;
  }
  if (!shown_valid_) paint_anew();
  // A cursor that goes is hidden before the drawing, one that comes shown
  // after it, so that it never shows on its way.
  if (screen.cur_shape == 0) set_visibility(0);
  const auto& cells = screen.cells;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols;) {
      int i = (y * kCols + x) * 2;
      if (shown_valid_ && shown_[i] == cells[i] && shown_[i + 1] == cells[i + 1]) {
        ++x;
      } else if (int done = put_run(screen, x, y)) {
        x += done;
      } else {
        put_cell(x, y, cells[i], cells[i + 1]);
        ++x;
      }
    }
  }
  shown_valid_ = true;
  move_to(ox_ + std::clamp(screen.cur_x, 1, kCols) - 1, oy_ + std::clamp(screen.cur_y, 1, kRows) - 1);
  show_cursor(screen.cur_shape);
  return std::move(out_);
}

// A run of changed cells that look alike, at x: erased, when they are
// blanks, or written once and repeated, where that is shorter than writing
// them all. The number of cells done, 0 for none.
int FrameWriter::put_run(const ScreenImage& screen, int x, int y) {
  if (!erase_ && !repeat_) return 0;
  const auto& cells = screen.cells;
  int i = (y * kCols + x) * 2;
  std::uint8_t attr = cells[i + 1];
  std::uint8_t glyph = blank_[attr] ? ' ' : cells[i];
  int n = 1;
  for (int j = i + 2; x + n < kCols; ++n, j += 2) {
    bool changed = !shown_valid_ || shown_[j] != cells[j] || shown_[j + 1] != cells[j + 1];
    std::uint8_t g = blank_[cells[j + 1]] ? ' ' : cells[j];
    if (!changed || g != glyph || !(looks_[cells[j + 1]] == looks_[attr])) break;
  }
  if (n < 2) return 0;
  int tx = ox_ + x, ty = oy_ + y;
  const Look& look = looks_[attr];
  const std::string& g = glyphs_[glyph];
  std::size_t plain = g.size() * static_cast<std::size_t>(n);
  bool to_edge = tx + n >= cols_;
  bool erase = false;
  std::string codes;
  if (erase_ && glyph == ' ' && !(look.attrs & (kReverse | kUnderline))) {
    // The cursor stays: the cost of the move past the run counts.
    codes = Param(caps_.ech, n);
    std::size_t past = 0;
    if (!to_edge) {
      past = Param(caps_.cup, ty, tx + n).size();
      for (auto [tmpl, arg] : {std::pair{&caps_.cuf, n}, {&caps_.hpa, tx + n}})
        if (!tmpl->empty()) past = std::min(past, Param(*tmpl, arg).size());
    }
    erase = codes.size() + past < plain;
  }
  if (!erase) {
    // Not into the last column, where the cursor would wait to wrap; and
    // only for ASCII, the one character set every terminal repeats (tmux
    // drops the repeat of a box-drawing character).
    if (!repeat_ || to_edge || g.size() != 1 || static_cast<unsigned char>(g[0]) >= 0x80) return 0;
    codes = g + "\033[" + std::to_string(n - 1) + "b";
    if (codes.size() >= plain) return 0;
  }
  move_to(tx, ty);
  pen_to(look);
  out_ += codes;
  if (!erase) cx_ += n;
  std::copy(cells.begin() + i, cells.begin() + i + 2 * n, shown_.begin() + i);
  return n;
}

void FrameWriter::put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  int i = (y * kCols + x) * 2;
  shown_[i] = ch;
  shown_[i + 1] = attr;
  int tx = ox_ + x, ty = oy_ + y;
  std::uint8_t glyph = blank_[attr] ? ' ' : ch;
  if (caps_.am && !caps_.xenl && tx == cols_ - 1 && ty == rows_ - 1) {
    put_corner(x, y, glyph, looks_[attr]);
    return;
  }
  move_to(tx, ty);
  pen_to(looks_[attr]);
  put_glyph(glyph);
}

// The bottom-right cell of a terminal that would scroll when it is written:
// with the automatic margins off for it, or written one column to the left
// and pushed into the corner by inserting its neighbour before it.
// Otherwise it stays as it is.
void FrameWriter::put_corner(int x, int y, std::uint8_t glyph, const Look& look) {
  int tx = ox_ + x, ty = oy_ + y;
  if (!caps_.rmam.empty() && !caps_.smam.empty()) {
    move_to(tx, ty);
    pen_to(look);
    out_ += caps_.rmam;
    put_glyph(glyph);
    out_ += caps_.smam;
    cursor_known_ = false;
    return;
  }
  bool insert_mode = !caps_.smir.empty() && !caps_.rmir.empty();
  if (x == 0 || (!insert_mode && caps_.ich1.empty() && caps_.ich.empty())) return;
  int left = (y * kCols + x - 1) * 2;
  std::uint8_t left_attr = shown_[left + 1];
  std::uint8_t left_glyph = blank_[left_attr] ? ' ' : shown_[left];
  move_to(tx - 1, ty);
  pen_to(look);
  put_glyph(glyph);
  move_to(tx - 1, ty);
  if (insert_mode) {
    out_ += caps_.smir;
  } else {
    out_ += caps_.ich1.empty() ? Param(caps_.ich, 1) : caps_.ich1;
  }
  pen_to(looks_[left_attr]);
  put_glyph(left_glyph);
  if (insert_mode) out_ += caps_.rmir;
  cursor_known_ = false;
}

void FrameWriter::put_glyph(std::uint8_t glyph) {
  out_ += glyphs_[glyph];
  // In the last column the cursor waits to wrap, or has wrapped.
  if (++cx_ >= cols_) cursor_known_ = false;
}

std::string FrameWriter::attrs_on(std::uint8_t attrs) const {
  std::string s;
  if (attrs & kBold) s += caps_.bold;
  if (attrs & kDim) s += caps_.dim;
  if (attrs & kUnderline) s += caps_.smul;
  if (attrs & kBlink) s += caps_.blink;
  if (attrs & kReverse) s += caps_.rev.empty() ? caps_.smso : caps_.rev;
  return s;
}

std::string FrameWriter::colour_codes(const Look& to, bool all) const {
  std::string s;
  if (colours_ == Colours::Mono) return s;
  bool ansi_order = !caps_.setaf.empty();
  if (to.fg >= 0 && (all || to.fg != pen_.fg)) {
    s += ansi_order ? Param(caps_.setaf, kAnsi[to.fg & 7] + (to.fg & 8)) : Param(caps_.setf, to.fg);
  }
  if (to.bg >= 0 && (all || to.bg != pen_.bg)) {
    s += ansi_order ? Param(caps_.setab, kAnsi[to.bg]) : Param(caps_.setb, to.bg);
  }
  return s;
}

// Only what changes is sent. An attribute is taken back by a reset, after
// which everything of the new look is set.
void FrameWriter::pen_to(const Look& to) {
  if (pen_known_ && pen_ == to) return;
  bool fresh = !pen_known_ || (pen_.attrs & ~to.attrs) != 0;
  std::uint8_t on = fresh ? to.attrs : to.attrs & ~pen_.attrs;
  if (ansi_) {
    std::string params;
    auto add = [&params](int n) {
      if (!params.empty()) params += ';';
      params += std::to_string(n);
    };
    if (fresh) add(0);
    for (auto [bit, n] : {std::pair{kBold, 1}, {kDim, 2}, {kUnderline, 4}, {kBlink, 5}, {kReverse, 7}})
      if (on & bit) add(n);
    if (to.fg >= 0 && (fresh || to.fg != pen_.fg)) add(AnsiForeground(to.fg));
    if (to.bg >= 0 && (fresh || to.bg != pen_.bg)) add(40 + kAnsi[to.bg]);
    out_ += "\033[" + params + "m";
  } else {
    if (fresh) {
      std::optional<std::string> best;
      if (!caps_.sgr0.empty()) best = caps_.sgr0 + attrs_on(on);
      if (!caps_.sgr.empty()) {
        bool standout = (on & kReverse) && caps_.rev.empty();
        Keep(best, ExpandCapability(tiparm(caps_.sgr.c_str(), standout ? 1 : 0,
                                           (on & kUnderline) ? 1 : 0,
                                           (on & kReverse) && !standout ? 1 : 0,
                                           (on & kBlink) ? 1 : 0, (on & kDim) ? 1 : 0,
                                           (on & kBold) ? 1 : 0, 0, 0, 0)));
      }
      out_ += best.value_or("");
    } else {
      out_ += attrs_on(on);
    }
    out_ += colour_codes(to, fresh);
  }
  pen_ = to;
  pen_known_ = true;
}

void FrameWriter::reset_pen() {
  if (pen_known_ && pen_ == Look{}) return;
  out_ += reset_;
  pen_ = Look{};
  pen_known_ = true;
}

// The shortest of: the absolute move (or home); on the same row, a relative move or
// the unchanged cells in between sent again; to another row, a relative
// move up or down (from the row's start, or not), or to the row absolutely,
// then along it.
void FrameWriter::move_to(int tx, int ty) {
  if (cursor_known_ && cx_ == tx && cy_ == ty) return;
  if (!caps_.msgr && pen_.attrs != 0) reset_pen();
  std::optional<std::string> best = Param(caps_.cup, ty, tx);
  if (tx == 0 && ty == 0 && !caps_.home.empty()) Keep(best, caps_.home);
  if (cursor_known_) {
    if (ty == cy_) {
      Keep(best, horizontal(cx_, tx, ty));
    } else {
      std::optional<std::string> down = vertical(cy_, ty);
      if (down) {
        if (auto along = horizontal(cx_, tx, ty)) Keep(best, *down + *along);
        if (auto along = horizontal(0, tx, ty); along && !caps_.cr.empty())
          Keep(best, caps_.cr + *down + *along);
      }
      if (auto along = horizontal(cx_, tx, ty); along && !caps_.vpa.empty())
        Keep(best, Param(caps_.vpa, ty) + *along);
    }
  }
  out_ += *best;
  cx_ = tx;
  cy_ = ty;
  cursor_known_ = true;
}

std::optional<std::string> FrameWriter::horizontal(int from, int to, int row) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  int n = std::abs(to - from);
  const std::string& step = to > from ? caps_.cuf1 : caps_.cub1;
  const std::string& jump = to > from ? caps_.cuf : caps_.cub;
  if (!step.empty() && n <= kMostResent) best = Repeat(step, n);
  if (!jump.empty()) Keep(best, Param(jump, n));
  if (to > from) {
    Keep(best, resend(row, from, to));
  } else if (!caps_.cr.empty()) {
    if (auto along = horizontal(0, to, row)) Keep(best, caps_.cr + *along);
  }
  if (!caps_.hpa.empty()) Keep(best, Param(caps_.hpa, to));
  return best;
}

std::optional<std::string> FrameWriter::vertical(int from, int to) const {
  std::optional<std::string> best;
  int n = std::abs(to - from);
  const std::string& step = to > from ? caps_.cud1 : caps_.cuu1;
  const std::string& jump = to > from ? caps_.cud : caps_.cuu;
  if (!step.empty() && n <= kMostResent) best = Repeat(step, n);
  if (!jump.empty()) Keep(best, Param(jump, n));
  return best;
}

// The cells from column from up to column to of the row, as the terminal
// shows them, when they are few and in the pen's look.
std::optional<std::string> FrameWriter::resend(int row, int from, int to) const {
  int y = row - oy_;
  if (!shown_valid_ || !pen_known_ || to - from > kMostResent || y < 0 || y >= kRows)
    return std::nullopt;
  std::string s;
  for (int tx = from; tx < to; ++tx) {
    int x = tx - ox_;
    if (x < 0 || x >= kCols) return std::nullopt;
    int i = (y * kCols + x) * 2;
    std::uint8_t attr = shown_[i + 1];
    if (!(looks_[attr] == pen_)) return std::nullopt;
    s += glyphs_[blank_[attr] ? ' ' : shown_[i]];
  }
  return s;
}

std::string FrameWriter::notice(const std::vector<std::string>& text_lines) {
  out_.clear();
  reset_pen();
  out_ += caps_.clear;
  cx_ = cy_ = 0;
  cursor_known_ = true;
  const std::vector<std::string> lines = Wrapped(text_lines, static_cast<std::size_t>(std::max(1, cols_)));
  for (int row = 0; row < rows_ && row < static_cast<int>(lines.size()); ++row) {
    // Not into the bottom-right corner, which may scroll.
    int room = row == rows_ - 1 ? cols_ - 1 : cols_;
    std::string text = lines[row].substr(0, static_cast<std::size_t>(std::max(0, room)));
    if (text.empty()) continue;
    move_to(0, row);
    out_ += text;
    cx_ += static_cast<int>(text.size());
    if (cx_ >= cols_) cursor_known_ = false;
  }
  move_to(0, 0);
  set_visibility(0);
  shown_valid_ = false;
  return std::move(out_);
}

std::string FrameWriter::leave() const {
  return (colours_ != Colours::Mono ? caps_.op : "") + caps_.sgr0 + caps_.se + caps_.cnorm +
         caps_.rmkx + caps_.clear + caps_.rmcup;
}

void FrameWriter::set_visibility(int level) {
  if (level == visibility_) return;
  // Straight from hidden to very visible may leave some terminals' cursor
  // hidden; the normal cursor in between shows it.
  if (visibility_ <= 0 && level == 2) out_ += caps_.cnorm;
  out_ += level == 0 ? caps_.civis : level == 1 ? caps_.cnorm : caps_.cvvis;
  visibility_ = level;
}

// 7 and 14 (and 1, the monochrome variant's) are three shapes where the
// terminal can set the shape, the normal and the very visible cursor
// otherwise; the plain-style menus' normal cursor is the terminal's own.
void FrameWriter::show_cursor(int shape) {
  if (shape == 0) {
    set_visibility(0);
    return;
  }
  bool normal = shape == kNormalCursorShape;
  bool big = !normal && shape >= 10;  // 14: the text fields' block
  if (caps_.ss.empty()) {
    set_visibility(big ? 2 : 1);
    return;
  }
  set_visibility(1);
  // DECSCUSR: 1 blinking block, 3 blinking underline, 5 blinking bar; the
  // normal cursor is the terminal's reset (style 0 here). Sent with the
  // attributes reset.
  int style = normal ? 0 : big ? 1 : (shape == 1 ? 5 : 3);
  if (style == style_) return;
  reset_pen();
  out_ += normal ? caps_.se : Param(caps_.ss, style);
  style_ = style;
}

}  // namespace kb::platform
