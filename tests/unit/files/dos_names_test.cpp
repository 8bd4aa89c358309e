#include "files/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kb {
namespace {

// Host names (UTF-8) and the screen bytes (code page 437) they are shown as.
TEST(DosNames, HostNamesOnTheScreenAndBack) {
  struct Case {
    const char* host;
    const char* screen;
    bool round_trip;  // HostText gives the host name back
  };
  const Case cases[] = {
      {"A1.RPD", "A1.RPD", true},
      {"\xC3\xA9t\xC3\xA9.rpd", "\x82t\x82.rpd", true},            // été
      {"\xC3\x91" "and\xC3\xBA", "\xA5" "and\xA3", true},          // Ñandú
      {"\xCE\xB1\xCF\x80", "\xE0\xE3", true},                      // απ
      {"\xE6\x97\xA5\xE6\x9C\xAC.rpd", "\xFE\xFE.rpd", false},     // 日本: not in the code page
      {"bad\xFF" "byte", "bad\xFE" "byte", false},                 // not UTF-8
      {"cut\xC3", "cut\xFE", false},                               // a sequence cut short
      {"over\xC0\xAF", "over\xFE\xFE", false},                     // an overlong "/"
      {"tab\x09" "del\x7F", "tab\xFE" "del\xFE", false},           // control characters
      {"\xE2\x96\xA0", "\xFE", true},                              // the stand-in itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenName(c.host), c.screen) << c.host;
    EXPECT_EQ(HostText(c.screen) == c.host, c.round_trip) << c.host;
  }
  // Every screen byte but the blank 0 goes to host text and back unchanged.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ScreenName(HostText(all)), all);
}

TEST(DosNames, UpperCaseCoversTheLettersOfTheCodePage) {
  struct Case {
    const char* screen;
    const char* upper;
  };
  const Case cases[] = {
      {"abc.rpd", "ABC.RPD"},
      {"\x82t\x82", "\x90T\x90"},      // été to ÉTÉ
      {"\x87\x81\x84\x86\x91\x94\xA4", "\x80\x9A\x8E\x8F\x92\x99\xA5"},  // çüäåæöñ
      {"\x85\x83\xA0", "\x85\x83\xA0"},  // àâá: the code page has no capitals for them
      {"\xE5\xED", "\xE4\xE8"},        // σφ to ΣΦ
      {"\xE1\xE6", "\xE1\xE6"},        // ß and µ stay
      {"*.rpd\\x", "*.RPD\\X"},
  };
  for (const auto& c : cases) EXPECT_EQ(DosUpper(c.screen), c.upper) << c.screen;
  EXPECT_EQ(HostUpper("\xC3\xA9t\xC3\xA9.rpd"), "\xC3\x89T\xC3\x89.RPD");
  EXPECT_EQ(HostUpper("\xC3\xA0" "b"), "\xC3\xA0" "B");  // à stays: the screen could not show À
  EXPECT_EQ(HostUpper("\xE6\x97\xA5x\xFF"), "\xE6\x97\xA5X\xFF");
}

TEST(DosNames, NamesMatchWithoutRegardToCaseBothWaysAndThroughStandIns) {
  struct Case {
    const char* dos;
    const char* host;
    int rank;
  };
  const Case cases[] = {
      {"A1.RPD", "A1.RPD", 1},
      {"A1.RPD", "a1.rpd", 2},
      {"a1.rpd", "A1.RPD", 2},
      {"\xC3\x89T\xC3\x89.RPD", "\xC3\xA9t\xC3\xA9.rpd", 2},  // ÉTÉ finds été
      {"\xC3\xA9t\xC3\xA9.rpd", "\xC3\x89T\xC3\x89.RPD", 2},  // and the other way
      {"\xC3\x89TE.RPD", "\xC3\xA9t\xC3\xA9.rpd", 0},        // É is not E
      {"\xE2\x96\xA0\xE2\x96\xA0.RPD", "\xE6\x97\xA5\xE6\x9C\xAC.rpd", 3},
      {"\xE2\x96\xA0.RPD", "A.RPD", 0},  // a stand-in is only for what the screen lacks
      {"\xE2\x96\xA0X", "\xFFx", 3},     // a byte that is not UTF-8
      {"A1.RPD", "A1.RPDX", 0},
      {"", "", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(NameMatch(c.dos, c.host), c.rank) << c.dos << " " << c.host;
}

TEST(DosNames, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.RPD", "A1.RPD", true},   {"*.RPD", "a1.rpd", true},   {"*.RPD", "A1.RPDX", false},
      {"*.RPD", "RPD", false},     {"B*.RPD", "b2.rpd", true},  {"B*.RPD", "A1.RPD", false},
      {"?1.RPD", "A1.RPD", true},  {"?1.RPD", "AB1.RPD", false}, {"*.*", "README", true},
      {"*", "x.y", true},          {"A*B*C", "AxxBxxBxC", true}, {"", "A", false},
      {"*.RPD", "old.rpd.rpd", true},
      {"\xC3\x89*.RPD", "\xC3\xA9t\xC3\xA9.rpd", true},        // É*.RPD finds été.rpd
      {"?T?.RPD", "\xC3\xA9t\xC3\xA9.rpd", true},              // ? is one character, not one byte
      {"\xE2\x96\xA0*", "\xE6\x97\xA5\xE6\x9C\xAC.rpd", true},  // a stand-in typed back
      {"\xE2\x96\xA0*", "x.rpd", false},
      {"b*.RpD", "B2.rPd", true},  {"?", "\xC3\xA9", true},  {"??", "\xC3\xA9", false},
      {"*1", "\x01" "1", true},  {"*.RPD", "A1.RPD\xFF", false},  {"*\xE2\x96\xA0", "a\xFF", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DosPattern(c.pattern).Matches(c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosNames, ShorteningIsVisibleAndFitsTheRoom) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* shown;
  };
  const Case names[] = {
      {"A1.RPD", 14, "A1.RPD"},
      {"verylongname.rpd", 16, "verylongname.rpd"},
      {"verylongname.rpd", 14, "verylongn~.rpd"},
      {"verylongname.rpd", 12, "verylon~.rpd"},
      {"averylongnamewithoutdots", 12, "averylongna~"},
      {"name.backup.old", 12, "name.ba~.old"},
      {"short.extension", 12, "short.exten~"},  // an extension too long to keep
  };
  for (const auto& c : names) {
    EXPECT_EQ(ShortName(c.text, c.width), c.shown) << c.text << " " << c.width;
    EXPECT_LE(ShortName(c.text, c.width).size(), c.width) << c.text;
  }
  const Case paths[] = {
      {"C:\\RADIO\\*.RPD", 40, "C:\\RADIO\\*.RPD"},
      {"C:\\AAAA\\BBBB\\CCCC\\*.RPD", 20, "C:\\...\\CCCC\\*.RPD"},  // from a name on
      {"C:\\AAAA\\BBBBBBBBBBBBBBBBBBBB", 20, "C:\\...\\BBBBBBBBBBBBB"},
  };
  for (const auto& c : paths) {
    EXPECT_EQ(ShortPath(c.text, c.width), c.shown) << c.text << " " << c.width;
    EXPECT_LE(ShortPath(c.text, c.width).size(), c.width) << c.text;
  }
}

TEST(DosNames, WhatIsLeftAsShownStandsForTheRealText) {
  const std::string real = "C:\\\xE6\x97\xA5\\deep\\*.RPD";  // C:\日\deep\*.RPD
  const std::string shown = "C:\\\xFE\\DEEP\\*.RPD";
  struct Case {
    const char* edited;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\\xFE\\DEEP\\*.RPD", real},
      {"c:\\\xFE\\deep\\*.rpd", real},  // the same, in small letters
      {"C:\\\xFE\\DEEP\\B*.RPD", "C:\\\xE6\x97\xA5\\deep\\B*.RPD"},
      {"C:\\\xFE\\DEEP\\", "C:\\\xE6\x97\xA5\\deep\\"},
      {"C:\\\xFE\\*.RPD", "C:\\\xE2\x96\xA0\\*.RPD"},  // the directory edited: taken as typed
      {"D:\\\x82T\x82\\*.RPD", "D:\\\xC3\x89T\xC3\x89\\*.RPD"},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldToHost(c.edited, shown, real), c.host) << c.edited;
  // A name without a directory: only the whole text stands for the real one.
  EXPECT_EQ(FieldToHost("\xFE.rpd", "\xFE.rpd", "\xE6\x97\xA5.rpd"), "\xE6\x97\xA5.rpd");
  EXPECT_EQ(FieldToHost("\xFE.dat", "\xFE.rpd", "\xE6\x97\xA5.rpd"), "\xE2\x96\xA0.DAT");
}

TEST(DosNames, PathsSplitAsDosSplitsThem) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    bool wild;
  };
  const Case cases[] = {
      {"C:\\RADIO\\OLD\\B*.RPD", "C:", "\\RADIO\\OLD\\", "B*", ".RPD", true},
      {"C:\\*.RPD", "C:", "\\", "*", ".RPD", true},
      {"C:", "C:", "", "", "", false},
      {"A:TEST", "A:", "", "TEST", "", false},
      {"\\OLD\\B1", "", "\\OLD\\", "B1", "", false},
      {"RADIO\\A1.RPD", "", "RADIO\\", "A1", ".RPD", false},
      {"C:/radio/x.y.z", "C:", "/radio/", "x.y", ".z", false},
      {"TEST.", "", "", "TEST", ".", false},
      {".RPD", "", "", "", ".RPD", false},
      {"C:\\RADIO\\..", "C:", "\\RADIO\\..\\", "", "", false},
      {"..", "", "..\\", "", "", false},
      {"A?", "", "", "A?", "", true},
      {"", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    auto p = SplitDosPath(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
    EXPECT_EQ(p.wildcards, c.wild) << c.path;
  }
}

}  // namespace
}  // namespace kb
