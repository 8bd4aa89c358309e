/*
 * Turns a stream of bytes into a grid of cells. feed cuts the stream into characters, control
 * bytes and escape sequences for print, control and escape; escape hands the bracketed sequences
 * to csi, and csi hands colours and attributes to sgr. They share the cursor, the pen, the scroll
 * margins and the pending wrap, so what a byte does depends on those before it. What is cut off at
 * the end of one feed waits in partial_ for the next.
 */
#include "support/vt_screen.h"

#include <algorithm>

namespace kb::test {
namespace {

// Past the end of the escape sequence that starts at data[i], or npos when
// it has not all come yet.
std::size_t SequenceEnd(std::string_view data, std::size_t i) {
  if (i + 1 >= data.size()) return std::string_view::npos;
  char kind = data[i + 1];
  std::size_t j = i + 2;
  // The first byte from 0x40 to 0x7E ends the sequence: in "\e[12;5H" that is the H at index 6, so
  // 7 is returned.
  if (kind == '[') {
    while (j < data.size() && (data[j] < 0x40 || data[j] > 0x7E)) ++j;
    return j < data.size() ? j + 1 : std::string_view::npos;
  }
  // A string runs to a BEL or to ESC and a backslash. When the data ends between those two,
  // neither test matches and npos keeps the whole string for the next feed.
  if (kind == ']' || kind == '_' || kind == 'P' || kind == '^') {
    for (; j < data.size(); ++j) {
      if (data[j] == '\a') return j + 1;
      if (data[j] == '\033' && j + 1 < data.size() && data[j + 1] == '\\') return j + 2;
    }
    return std::string_view::npos;
  }
  if (kind == '(' || kind == ')' || kind == '*' || kind == '+' || kind == '#')
    return j < data.size() ? j + 1 : std::string_view::npos;
  return j;
}

// A field without digits becomes -1, which lets At tell an omitted value from a 0: "5;" gives {5,
// -1}.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  if (params.empty()) return out;
  int n = -1;
  for (char c : params) {
    if (c == ';') {
      out.push_back(n);
      n = -1;
    } else if (c >= '0' && c <= '9') {
      n = (n < 0 ? 0 : n * 10) + (c - '0');
    }
  }
  out.push_back(n);
  return out;
}

int At(const std::vector<int>& p, std::size_t i, int fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

}  // namespace

bool LooksSame(const VtCell& a, const VtCell& b) {
  if (a.ch != b.ch || a.bg != b.bg) return false;
  constexpr std::uint8_t kSeen = kVtReverse | kVtUnderline;
  if ((a.attrs & kSeen) != (b.attrs & kSeen)) return false;
  // The backgrounds agree by now. A reversed blank shows its foreground, so it goes on to the full
  // comparison.
  if (a.ch == U' ' && !(a.attrs & kVtReverse)) return true;
  return a.fg == b.fg && a.attrs == b.attrs;
}

// other_ is copied from cells_, so cells_ must stay declared before it.
VtScreen::VtScreen(int cols, int rows, bool xenl)
    : cols_(cols),
      rows_(rows),
      xenl_(xenl),
      bottom_(rows - 1),
      cells_(static_cast<std::size_t>(cols * rows)),
      other_(cells_) {}

std::u32string VtScreen::text(int x, int y, int n) const {
  std::u32string s;
  for (int i = 0; i < n && x + i < cols_; ++i) s += at(x + i, y).ch;
  return s;
}

void VtScreen::feed(std::string_view bytes) {
  std::string data = partial_ + std::string(bytes);
  partial_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c == 0x1B) {
      std::size_t end = SequenceEnd(data, i);
      if (end == std::string_view::npos) {
        partial_ = data.substr(i);
        return;
      }
      escape(std::string_view(data).substr(i, end - i));
      i = end;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      control(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > data.size()) {
      partial_ = data.substr(i);
      return;
    }
    // The lead byte gives its low bits and each later byte six more: E2 95 94 goes 2, 95h, 2554h,
    // which is U'╔'.
    char32_t u = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(data[i + k]) & 0x3F);
    print(u);
    i += len;
  }
}

void VtScreen::print(char32_t ch) {
  // The wrap held back at the last column happens here, so filling the bottom line to its end does
  // not scroll until another character comes.
  if (pending_wrap_ && autowrap) {
    cursor_x = 0;
    line_feed();
  }
  pending_wrap_ = false;
  auto row = cells_.begin() + cursor_y * cols_;
  // Runs backwards because source and target overlap; the row's last cell is lost.
  if (insert) std::copy_backward(row + cursor_x, row + cols_ - 1, row + cols_);
  VtCell cell = pen;
  cell.ch = ch;
  row[cursor_x] = cell;
  last_ = ch;
  // With autowrap off the cursor stays in the last column, and the next character overwrites this
  // one.
  if (cursor_x < cols_ - 1) {
    ++cursor_x;
  } else if (autowrap) {
    if (xenl_) {
      pending_wrap_ = true;
    } else {
      cursor_x = 0;
      line_feed();
    }
  }
}

void VtScreen::control(char c) {
  switch (c) {
    case '\a':
      ++bells;
      break;
    case '\b':
      if (cursor_x > 0) --cursor_x;
      pending_wrap_ = false;
      break;
    case '\r':
      cursor_x = 0;
      pending_wrap_ = false;
      break;
    // Moves down without touching the column; going to column 0 takes a '\r'.
    case '\n':
      line_feed();
      pending_wrap_ = false;
      break;
    case 0x0E:
    case 0x0F:
      break;  // character sets: only G0 is ever used
    default:
      unknown.push_back(std::string(1, c));
  }
}

void VtScreen::line_feed() {
  // The region scrolls just when the cursor is on its bottom margin. Below the region the cursor
  // moves down to the last row and stops there.
  if (cursor_y == bottom_) {
    scroll_up();
  } else if (cursor_y < rows_ - 1) {
    ++cursor_y;
  }
}

void VtScreen::scroll_up() {
  ++scrolls;
  // The rows from top_ to bottom_ move up by one, and those outside keep their place.
  auto first = cells_.begin() + top_ * cols_;
  auto last = cells_.begin() + (bottom_ + 1) * cols_;
  std::copy(first + cols_, last, first);
  std::fill(last - cols_, last, VtCell{});
}

void VtScreen::erase(int x0, int y0, int x1, int y1) {
  VtCell blank;
  blank.bg = pen.bg;  // the background colour erases (bce)
  // The first row starts at x0 and the last ends at x1, with whole rows between: (70, 2) to (5, 4)
  // on 80 columns blanks 70 to 79, then row 3, then 0 to 5.
  for (int y = y0; y <= y1; ++y)
    for (int x = (y == y0 ? x0 : 0); x <= (y == y1 ? x1 : cols_ - 1); ++x)
      cells_[static_cast<std::size_t>(y * cols_ + x)] = blank;
}

// Clamps to the screen, so callers may pass positions outside it, and drops a pending wrap, which
// belongs to the old position.
void VtScreen::move(int x, int y) {
  cursor_x = std::clamp(x, 0, cols_ - 1);
  cursor_y = std::clamp(y, 0, rows_ - 1);
  pending_wrap_ = false;
}

void VtScreen::escape(std::string_view seq) {
  std::string s(seq);
  if (seq.size() >= 3 && seq[1] == '[') {
    // Without the ESC, the bracket and the final byte: "\e[2 q" leaves "2 ", split into the
    // parameter "2" and the intermediate " ".
    std::string_view body = seq.substr(2, seq.size() - 3);
    std::size_t p = 0;
    while (p < body.size() && body[p] >= 0x30 && body[p] <= 0x3F) ++p;
    csi(body.substr(0, p), body.substr(p), seq.back());
    return;
  }
  char kind = seq.size() > 1 ? seq[1] : 0;
  switch (kind) {
    case '(':
    case ')':
    case '_':
    case ']':
      return;  // character sets, application strings, titles
    case '=':
      keypad = true;
      return;
    case '>':
      keypad = false;
      return;
    case 'M':
      if (cursor_y == top_) {
        ++scrolls;
      } else if (cursor_y > 0) {
        --cursor_y;
      }
      pending_wrap_ = false;
      return;
    // Mode 1049 saves into the same two fields, so entering the alternate screen replaces a
    // position saved here.
    case '7':
      saved_x_ = cursor_x;
      saved_y_ = cursor_y;
      return;
    case '8':
      move(saved_x_, saved_y_);
      return;
    default:
      unknown.push_back(s);
  }
}

void VtScreen::csi(std::string_view params, std::string_view inter, char final) {
  bool priv = !params.empty() && params[0] == '?';
  std::vector<int> p = Numbers(priv ? params.substr(1) : params);
  std::string whole = "\\e[" + std::string(params) + std::string(inter) + final;
  if (!inter.empty()) {
    if (inter == " " && final == 'q') {
      cursor_style = At(p, 0, 0);
    } else {
      unknown.push_back(whole);
    }
    return;
  }
  if (!params.empty() && params[0] == '=') {
    if (final != 'C') unknown.push_back(whole);
    return;  // the FreeBSD console's cursor type
  }
  if (priv) {
    if (final != 'h' && final != 'l' && final != 'c') {
      unknown.push_back(whole);
      return;
    }
    if (final == 'c') return;  // the Linux console's cursor size
    bool on = final == 'h';
    for (int mode : p) {
      switch (mode) {
        case 25:
          cursor_visible = on;
          break;
        case 12:
          break;  // cursor blinking
        case 1:
          keypad = on;
          break;
        case 7:
          autowrap = on;
          break;
        case 1049:
          // Setting the mode twice must not swap twice, which would bring the main screen back.
          // The swap comes before the fill, so it is the alternate screen that is cleared.
          if (on != alternate) {
            std::swap(cells_, other_);
            alternate = on;
            if (on) {
              saved_x_ = cursor_x;
              saved_y_ = cursor_y;
              std::fill(cells_.begin(), cells_.end(), VtCell{});
            } else {
              move(saved_x_, saved_y_);
            }
          }
          break;
        default:
          unknown.push_back(whole);
      }
    }
    return;
  }
  // An omitted count and a count of 0 both become 1.
  int n = std::max(1, At(p, 0, 1));
  switch (final) {
    case 'H':
    case 'f':
      // The row comes first and both count from 1: "\e[5;10H" moves to x 9, y 4.
      move(At(p, 1, 1) - 1, At(p, 0, 1) - 1);
      break;
    case 'A':
      // The top margin stops the cursor if it starts at or below it: with top_ 5, ten up from row
      // 7 ends at 5, but from row 3 at 0.
      move(cursor_x, std::max(cursor_y >= top_ ? top_ : 0, cursor_y - n));
      break;
    case 'B':
      move(cursor_x, std::min(cursor_y <= bottom_ ? bottom_ : rows_ - 1, cursor_y + n));
      break;
    case 'C':
      move(cursor_x + n, cursor_y);
      break;
    case 'D':
      move(cursor_x - n, cursor_y);
      break;
    case 'G':
    case '`':
      move(n - 1, cursor_y);
      break;
    case 'd':
      move(cursor_x, n - 1);
      break;
    case 'J': {
      int how = At(p, 0, 0);
      if (how == 0) erase(cursor_x, cursor_y, cols_ - 1, rows_ - 1);
      else if (how == 1) erase(0, 0, cursor_x, cursor_y);
      else erase(0, 0, cols_ - 1, rows_ - 1);
      break;
    }
    case 'K': {
      int how = At(p, 0, 0);
      if (how == 0) erase(cursor_x, cursor_y, cols_ - 1, cursor_y);
      else if (how == 1) erase(0, cursor_y, cursor_x, cursor_y);
      else erase(0, cursor_y, cols_ - 1, cursor_y);
      break;
    }
    case 'X':
      erase(cursor_x, cursor_y, std::min(cols_ - 1, cursor_x + n - 1), cursor_y);
      break;
    case '@': {
      auto row = cells_.begin() + cursor_y * cols_;
      // No more blanks than fit: at column 78 of 80 a count of 5 becomes 2.
      int k = std::min(n, cols_ - cursor_x);
      std::copy_backward(row + cursor_x, row + cols_ - k, row + cols_);
      VtCell blank;
      blank.bg = pen.bg;
      std::fill(row + cursor_x, row + cursor_x + k, blank);
      break;
    }
    case 'b':
      for (int i = 0; i < n; ++i) print(last_);
      break;
    case 'r':
      // The margins arrive counted from 1 and are kept from 0; without parameters they span the
      // whole screen.
      top_ = At(p, 0, 1) - 1;
      bottom_ = At(p, 1, rows_) - 1;
      move(0, 0);
      break;
    case 'm':
      sgr(p);
      break;
    case 'h':
    case 'l':
      for (int mode : p) {
        if (mode == 4) {
          insert = final == 'h';
        } else if (mode != 34) {  // tmux's cursor visibility
          unknown.push_back(whole);
        }
      }
      break;
    case 't':
      break;  // window operations
    case 'x':
      if (!p.empty()) {
        unknown.push_back(whole);
        break;
      }
      pen.fg = pen.bg = -1;  // the FreeBSD console's own colours
      break;
    default:
      unknown.push_back(whole);
  }
}

void VtScreen::sgr(const std::vector<int>& p) {
  // No parameters mean a reset, and an omitted one does too: "\e[;1m" resets the pen and then sets
  // bold.
  std::vector<int> codes = p.empty() ? std::vector<int>{0} : p;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int c = std::max(0, codes[i]);
    if (c == 0) {
      pen = VtCell{};
    } else if (c == 1) {
      pen.attrs |= kVtBold;
    } else if (c == 2) {
      pen.attrs |= kVtDim;
    } else if (c == 4) {
      pen.attrs |= kVtUnderline;
    } else if (c == 5) {
      pen.attrs |= kVtBlink;
    } else if (c == 7) {
      pen.attrs |= kVtReverse;
    } else if (c == 10 || c == 11) {
      // fonts: the primary one only
    } else if (c == 22) {
      pen.attrs &= static_cast<std::uint8_t>(~(kVtBold | kVtDim));
    } else if (c == 24) {
      pen.attrs &= static_cast<std::uint8_t>(~kVtUnderline);
    } else if (c == 25) {
      pen.attrs &= static_cast<std::uint8_t>(~kVtBlink);
    } else if (c == 27) {
      pen.attrs &= static_cast<std::uint8_t>(~kVtReverse);
    } else if (c >= 30 && c <= 37) {
      pen.fg = c - 30;
    } else if (c == 39) {
      pen.fg = -1;
    } else if (c >= 40 && c <= 47) {
      pen.bg = c - 40;
    } else if (c == 49) {
      pen.bg = -1;
    } else if (c >= 90 && c <= 97) {
      // The bright colours follow the first eight: 92 gives 10.
      pen.fg = c - 90 + 8;
    } else if (c >= 100 && c <= 107) {
      pen.bg = c - 100 + 8;
    } else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (c == 38 ? pen.fg : pen.bg) = codes[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be taken as codes of their
      // own, the 5 as blink.
      i += 2;
    } else {
      unknown.push_back("SGR " + std::to_string(c));
    }
  }
}

}  // namespace kb::test
