// The RFC 4180 reader and writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv.h"

namespace kb::exchange {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks the CSV layer on strings alone: ParseCsv splits text into records that know their line,
// CsvField and CsvLine write fields with the quotes they need, and FirstTextFault finds bytes that
// are not acceptable text. Most tests walk a table of inputs and expected results. FieldsOf and
// LinesOf reduce a parsed table to plain vectors, so that one comparison covers a whole parse. The
// round trip test joins both directions by parsing what CsvLine wrote.
Rows FieldsOf(const CsvTable& t) {
  Rows rows;
  for (const auto& r : t.records) rows.push_back(r.fields);
  return rows;
}

// The line of a record is the one it starts on, which matters once quoted fields hold line breaks.
std::vector<int> LinesOf(const CsvTable& t) {
  std::vector<int> lines;
  for (const auto& r : t.records) lines.push_back(r.line);
  return lines;
}

TEST(CsvTest, ReadsRecordsAsRfc4180HasThem) {
  struct Case {
    std::string name, text;
    Rows rows;
    std::vector<int> lines;
  };
  for (const auto& c : std::vector<Case>{
           {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
           {"LF and no final line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
           {"bare CR", "a\rb\r", {{"a"}, {"b"}}, {1, 2}},
           {"byte order mark", "\xEF\xBB\xBFx,y\r\n", {{"x", "y"}}, {1}},
           {"empty fields", ",,\r\n", {{"", "", ""}}, {1}},
           {"empty lines are no records", "\r\na\r\n\r\n\nb\r\n", {{"a"}, {"b"}}, {2, 5}},
           {"a comma in quotes", "\"1,5\",x\r\n", {{"1,5", "x"}}, {1}},
           {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\r\n", {{"say \"hi\"", ""}}, {1}},
           {"line breaks in quotes count as lines",
            "\"a\r\nb\",c\r\n\"d\ne\"\r\nf\r\n",
            {{"a\r\nb", "c"}, {"d\ne"}, {"f"}},
            {1, 3, 5}},
           {"a quote inside an unquoted field stays", "5\" dish,x\n", {{"5\" dish", "x"}}, {1}},
           {"quoted last field at the end", "a,\"b\"", {{"a", "b"}}, {1}},
           {"blanks around fields stay", " a , b \n", {{" a ", " b "}}, {1}},
       }) {
    CsvTable t = ParseCsv(c.text);
    EXPECT_EQ(t.error, "") << c.name;
    EXPECT_EQ(FieldsOf(t), c.rows) << c.name;
    EXPECT_EQ(LinesOf(t), c.lines) << c.name;
  }
}

TEST(CsvTest, SyntaxErrorsNameTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {"a\r\n\"never closed,\r\nb\r\n", 2, "a quoted field is not closed"},
           {"a\r\nb\r\n\"x\"y,z\r\n", 3, "text after the closing quote of a field"},
           {"\"a\nb\"c", 2, "text after the closing quote of a field"},
       }) {
    CsvTable t = ParseCsv(c.text);
    EXPECT_EQ(t.error_line, c.line) << c.text;
    EXPECT_EQ(t.error, c.error) << c.text;
  }
}

TEST(CsvTest, FieldsAreQuotedOnlyWhereTheyNeedIt) {
  struct Case {
    std::string text, quoted, edges_kept;
  };
  // The third text is the result with EdgeSpaces::Kept, which leaves a leading or trailing space
  // unquoted. A comma, quote, CR or LF forces quotes in both modes, so the field with spaces and a
  // comma is quoted either way.
  for (const auto& c : std::vector<Case>{
           {"", "", ""},
           {"plain", "plain", "plain"},
           {"in side", "in side", "in side"},
           {"1,5", "\"1,5\"", "\"1,5\""},
           {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
           {"\"", "\"\"\"\"", "\"\"\"\""},
           {"a\rb", "\"a\rb\"", "\"a\rb\""},
           {"a\nb", "\"a\nb\"", "\"a\nb\""},
           {"a\r\nb", "\"a\r\nb\"", "\"a\r\nb\""},
           {" lead", "\" lead\"", " lead"},
           {"tail ", "\"tail \"", "tail "},
           {" ", "\" \"", " "},
           {" a,b ", "\" a,b \"", "\" a,b \""},
           {"\ttab\t", "\ttab\t", "\ttab\t"},  // only the space counts
       }) {
    EXPECT_EQ(CsvField(c.text), c.quoted) << c.text;
    EXPECT_EQ(CsvField(c.text, EdgeSpaces::Kept), c.edges_kept) << c.text;
  }
}

// The bytes as RFC 4180 writes them (the reader takes more than that, so
// reading them back alone would not tell), and read back as they were.
TEST(CsvTest, WrittenFieldsReadBackAsTheyWere) {
  std::vector<std::string> fields{"plain", "", "1,5", "a \"q\"", "two\r\nlines", " lead", "tail ", "\n",
                                  "\"", "cr\ronly", "\xC3\xA9t\xC3\xA9"};
  std::string line = CsvLine(fields);
  EXPECT_EQ(line,
            "plain,,\"1,5\",\"a \"\"q\"\"\",\"two\r\nlines\",\" lead\",\"tail \",\"\n\","
            "\"\"\"\",\"cr\ronly\",\xC3\xA9t\xC3\xA9\r\n");
  // No fields still give a line end. The reader would skip such a line, since empty lines are no
  // records.
  EXPECT_EQ(CsvLine({}), "\r\n");
  EXPECT_EQ(CsvLine({"a"}), "a\r\n");
  // Parsing the line twice over also shows that the first record ends cleanly and the second
  // starts fresh.
  CsvTable t = ParseCsv(line + line);
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0].fields, fields);
  EXPECT_EQ(t.records[1].fields, fields);
  EXPECT_EQ(t.records[1].line, 5);  // the first record spans four lines
}

TEST(CsvTest, TextThatIsNotUtf8OrHoldsAControlIsFoundByLine) {
  struct Case {
    std::string text;
    int line;
    std::string what;
  };
  const std::string not_text = "not UTF-8 text";
  for (const auto& c : std::vector<Case>{
           {"plain,text\r\n\tand tabs\n", 0, ""},
           {"K\xC3\xBChlschrank \xE2\x82\xAC \xF0\x9F\x93\xBB\n", 0, ""},
           {"a\n\n\xFF\xFE", 3, not_text},
           {"\xC0\xAF", 1, not_text},          // overlong
           {"\xED\xA0\x80", 1, not_text},      // a surrogate
           {"\xF4\x90\x80\x80", 1, not_text},  // beyond U+10FFFF
           {"x\xE2\x82", 1, not_text},         // cut short
           {"\x9B" "31m", 1, not_text},         // C1 as a lone byte
           {std::string("a\nb\0c\n", 6), 2, "control character U+0000 in a value"},
           {"\x1B[31m", 1, "control character U+001B in a value"},
           {"a\n\"x\x7F\"", 2, "control character U+007F in a value"},
           {"a,\xC2\x9B" "2J", 1, "control character U+009B in a value"},
           // A binary file is not text, whatever control comes first.
           {"\x01\n\xFF", 2, not_text},
       }) {
    TextFault fault = FirstTextFault(c.text);
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_EQ(fault.what, c.what) << c.text;
  }
}

}  // namespace
}  // namespace kb::exchange
