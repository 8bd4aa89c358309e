// Comma-separated text as RFC 4180 has it: records of fields separated by
// commas, ended by CR LF (a bare LF or CR is taken too), fields that hold
// commas, quotes or line breaks in double quotes with quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb::exchange {

struct CsvRecord {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<CsvRecord> records;  // empty lines are not records
  int error_line = 0;              // 0: the text was read to its end
  std::string error;
};

// Reads the whole text (a UTF-8 byte order mark at its start is skipped).
// A quote inside an unquoted field is taken as it stands; text after a
// closing quote and a quoted field that never closes are errors.
CsvTable ParseCsv(std::string_view text);

// A field as CSV text: in double quotes, its quotes doubled, when it holds a
// comma, a quote, a CR or an LF, or when it starts or ends with a space,
// which some readers would drop. The radio log has always kept such spaces
// unquoted.
enum class EdgeSpaces { Quoted, Kept };
std::string CsvField(std::string_view text, EdgeSpaces spaces = EdgeSpaces::Quoted);

// One record as text, fields quoted where they need it, ended by CR LF.
std::string CsvLine(const std::vector<std::string>& fields);

// What keeps a text from being imported, at its line: "not UTF-8 text" for
// a byte that is not part of valid UTF-8 anywhere in it (a binary file), else
// the first control character (C0 but tab, CR and LF; DEL; C1). line 0 when
// there is nothing.
struct TextFault {
  int line = 0;
  std::string what;
};
TextFault FirstTextFault(std::string_view text);

// The text without a UTF-8 byte order mark at its start.
std::string_view WithoutBom(std::string_view text);

}  // namespace kb::exchange
