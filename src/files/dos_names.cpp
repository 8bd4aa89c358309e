/*
 * Compares, capitalises, shortens and splits names that pass between code page 437 screen bytes
 * and UTF-8 host text. Case handling rests on SimpleUpper, which works on code points, and on a
 * byte table built from it. CharRank judges one pair of characters and serves both NameMatch and
 * the glob behind DosPattern, so plain names and patterns follow the same matching rules.
 * FieldToHost goes the other way, from an edited screen field back to the host's text.
 */
#include "files/dos_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "ui/screen_text.h"

namespace kb {
namespace {

// The capital of the small letters that code page 437 holds (Latin-1 and
// Greek); every other character is its own.
char32_t SimpleUpper(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  // 0xF7 is the division sign, which sits among the Latin-1 small letters but has no capital. The
  // Greek range below leaves out 0x3C2, the final sigma, for a like reason: no letter lies 0x20
  // below it.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 0x20;
  return cp;
}

unsigned char UpperByte(unsigned char b) {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
      t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
      if (i < 0x20) continue;  // the glyphs of the control codes have no case
      char32_t u = platform::Cp437ToUnicode(static_cast<std::uint8_t>(i));
      // A capital that the code page lacks gives a negative ScreenByte, and the byte then keeps
      // its own value from the line above.
      int up = SimpleUpper(u) == u ? -1 : ScreenByte(SimpleUpper(u));
      if (up >= 0) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(up);
    }
    return t;
  }();
  return table[b];
}

char32_t StandInChar() { return platform::Cp437ToUnicode(static_cast<std::uint8_t>(kStandIn)); }

// How one character of a DOS text stands for one of a host name (NameMatch's
// ranks).
int CharRank(char32_t dos, char32_t host) {
  if (dos == host) return 1;
  if (SimpleUpper(dos) == SimpleUpper(host)) return 2;
  if (dos == StandInChar() && ScreenByte(host) < 0) return 3;
  return 0;
}

}  // namespace

std::string DosUpper(std::string_view screen) {
  std::string out(screen);
  for (char& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return out;
}

std::string HostUpper(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (std::size_t i = 0; i < host.size();) {
    auto d = DecodeAt(host, i);
    int b = ScreenByte(d.code_point);
    // Characters whose byte does not change are copied as their original bytes, not encoded anew,
    // so the rest of the host name stays exactly as it was.
    if (b >= 0 && UpperByte(static_cast<unsigned char>(b)) != b) {
      platform::AppendUtf8(platform::Cp437ToUnicode(UpperByte(static_cast<unsigned char>(b))), out);
    } else {
      out.append(host.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

int NameMatch(std::string_view dos, std::string_view host) {
  if (dos == host) return 1;
  auto d = Decode(dos), h = Decode(host);
  if (d.size() != h.size()) return 0;
  int rank = 1;
  for (std::size_t i = 0; i < d.size(); ++i) {
    int r = CharRank(d[i], h[i]);
    if (r == 0) return 0;
    // The worst character decides the rank: "FILE" against "File" has a 1 for the F and 2 for the
    // others, so the result is 2.
    if (r > rank) rank = r;
  }
  return rank;
}

namespace {

// Backtracking glob over a name's characters: the last * seen may take one
// more character.
template <typename Name>
bool Glob(const std::vector<char32_t>& p, const Name& n) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t pi = 0, ni = 0, star = kNone, resume = 0;
  while (ni < n.size()) {
    auto c = static_cast<char32_t>(n[ni]);
    if (pi < p.size() && p[pi] != '*' && (p[pi] == '?' || CharRank(p[pi], c) != 0)) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (star != kNone) {
      // For "a*b" on "aab", the star first takes nothing and b fails on the second a; resume moves
      // from 1 to 2, and b then matches the last character. Going back to the latest star is
      // enough, as an earlier one could gain nothing by taking more.
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Printable ASCII is its own character, one byte each, on the screen too.
bool PrintableAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

// Without every_name, "*.*" would go through Glob as written and miss names that have no dot.
DosPattern::DosPattern(std::string_view pattern) : chars(Decode(pattern)), every_name(pattern == "*.*") {}

bool DosPattern::Matches(std::string_view host) const {
  if (every_name) return true;
  return PrintableAscii(host) ? Glob(chars, host) : Glob(chars, Decode(host));
}

std::string ShortName(std::string_view screen, std::size_t width) {
  if (screen.size() <= width) return std::string(screen);
  std::string_view ext;
  auto dot = screen.rfind('.');
  // An extension is kept if it has at most four characters with its dot and leaves room for one
  // character and the "~". A dot at the start does not begin an extension.
  if (dot != std::string_view::npos && dot > 0 && screen.size() - dot <= 4 &&
      screen.size() - dot + 2 <= width)
    ext = screen.substr(dot);
  // The width must be at least 1 here. With width 12, "verylongname.rpd" keeps 12 - 1 - 4 = 7
  // characters and becomes "verylon~.rpd".
  return std::string(screen.substr(0, width - 1 - ext.size())) + "~" + std::string(ext);
}

std::string ShortPath(std::string_view screen, std::size_t width) {
  if (screen.size() <= width) return std::string(screen);
  std::string_view head;
  if (screen.size() >= 3 && screen[1] == ':' && screen[2] == '\\') head = screen.substr(0, 3);
  constexpr std::string_view kCut = "...\\";
  // When the drive, the cut mark and one character do not fit, the plain end of the path is shown
  // without a mark.
  if (width < head.size() + kCut.size() + 1) return std::string(screen.substr(screen.size() - width));
  // For "C:\RADIO\DEEP\DIR\*.RPD" and width 20, the tail is the last 20 - 3 - 4 = 13 characters,
  // "EEP\DIR\*.RPD". Dropping the broken name gives "C:\...\DIR\*.RPD", so the result may be
  // shorter than the width.
  std::string_view tail = screen.substr(screen.size() - (width - head.size() - kCut.size()));
  // Start the kept part at a name where one begins inside it.
  if (auto slash = tail.find('\\'); slash != std::string_view::npos) tail.remove_prefix(slash + 1);
  return std::string(head) + std::string(kCut) + std::string(tail);
}

std::string FieldToHost(std::string_view edited, std::string_view shown, std::string_view real) {
  const std::string up = DosUpper(edited);
  const std::string shown_up = DosUpper(shown);
  // Both sides are in capitals here, so an edit that changes nothing but case still gives the real
  // text.
  if (up == shown_up) return std::string(real);
  auto s = shown_up.rfind('\\');
  auto r = real.rfind('\\');
  // The directory part must match up to and with the last "\" of the shown text. If
  // "C:\WORK\A.RPD" was shown for "C:\work\a.rpd" and the user typed "C:\WORK\B.RPD", the result
  // keeps "C:\work\" and takes B.RPD as typed.
  if (s != std::string::npos && r != std::string::npos && up.compare(0, s + 1, shown_up, 0, s + 1) == 0)
    return std::string(real.substr(0, r + 1)) + HostText(std::string_view(up).substr(s + 1));
  return HostText(up);
}

DosPathParts SplitDosPath(std::string_view path) {
  DosPathParts p;
  p.wildcards = path.find_first_of("*?") != std::string_view::npos;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  std::string_view file = path;
  if (auto slash = path.find_last_of("\\/"); slash != std::string_view::npos) {
    p.dir = std::string(path.substr(0, slash + 1));
    file = path.substr(slash + 1);
  }
  // Handled before the search for a dot, which would otherwise split ".." into a name and an
  // extension. "C:.." gives the directory "..\" with name and extension empty.
  if (file == "." || file == "..") {
    p.dir += std::string(file) + "\\";
    return p;
  }
  auto dot = file.rfind('.');
  // Without a dot, dot is npos and the whole text is the name. "a.b.rpd" splits into "a.b" and
  // ".rpd".
  p.name = std::string(file.substr(0, dot));
  if (dot != std::string_view::npos) p.ext = std::string(file.substr(dot));
  return p;
}

}  // namespace kb
