/*
 * Splits comma-separated text into records and turns fields back into such text. ParseCsv makes
 * one pass over the bytes, gathering a field, moving it into the current record at a comma and the
 * record into the table at a line break; CsvLine goes the other way through CsvField.
 * FirstTextFault decodes a text as UTF-8 on its own, because the parser compares bytes and does
 * not check the encoding.
 */
#include "exchange/csv.h"

#include <array>
#include <cstdio>

#include "platform/utf8.h"
#include "platform/visible_text.h"

namespace kb::exchange {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

TextFault FirstTextFault(std::string_view text) {
  TextFault control;
  int line = 1;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    platform::Utf8Char d = platform::DecodeUtf8(text.substr(i));
    if (d.code_point == platform::kNotUtf8) return {line, "not UTF-8 text"};
    char32_t cp = d.code_point;
    // Only the first control character is kept, and the scan goes on: a later byte that is not
    // UTF-8 returns at once and outranks it.
    if (control.line == 0 && cp != '\t' && cp != '\r' && cp != '\n' && platform::IsControl(cp)) {
      std::array<char, 48> what{};
      std::snprintf(what.data(), what.size(), "control character U+%04X in a value", static_cast<unsigned>(cp));
      control = {line, what.data()};
    }
    if (c == '\n') ++line;
    i += d.length;
  }
  return control;
}

CsvTable ParseCsv(std::string_view text) {
  text = WithoutBom(text);
  CsvTable table;
  CsvRecord record;
  std::string field;
  int line = 1;
  bool in_record = false;  // the record has a character (a field started)
  std::size_t i = 0;
  auto end_field = [&] {
    record.fields.push_back(std::move(field));
    field.clear();
  };
  // Adds nothing when no record has started, so the call after the loop makes no extra record for
  // a text that ends in a line break.
  auto end_record = [&] {
    if (in_record) {
      end_field();
      table.records.push_back(std::move(record));
    }
    record = CsvRecord{};
    in_record = false;
  };
  // A line break at i (CR LF, LF or CR); its length, 0 when there is none.
  auto line_break = [&](std::size_t at) -> std::size_t {
    if (at >= text.size()) return 0;
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return text[at] == '\n' ? 1 : 0;
  };
  while (i < text.size()) {
    if (!in_record) {
      record.line = line;
      if (std::size_t nl = line_break(i)) {  // an empty line
        i += nl;
        ++line;
        continue;
      }
      // Set before the character is looked at, so a line holding just a comma is a record of two
      // empty fields.
      in_record = true;
    }
    char c = text[i];
    if (c == '"' && field.empty()) {
      // A quoted field, from its opening quote to the closing one.
      int start_line = line;
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        // A CR LF inside quotes counts as one line, at its LF; a lone CR counts by itself. The
        // break stays in the value as it was written.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
        field += text[i];
      }
      if (!closed) {
        table.error_line = start_line;
        table.error = "a quoted field is not closed";
        return table;
      }
      if (i < text.size() && text[i] != ',' && line_break(i) == 0) {
        table.error_line = line;
        table.error = "text after the closing quote of a field";
        return table;
      }
      // The text ends right after the closing quote; the field is still pending and end_record
      // stores it.
      if (i >= text.size()) break;
      c = text[i];
      if (c == ',') {
        end_field();
        ++i;
        continue;
      }
    }
    if (c == ',') {
      end_field();
      ++i;
    } else if (std::size_t nl = line_break(i)) {
      end_record();
      i += nl;
      ++line;
    } else {
      field += c;
      ++i;
    }
  }
  // Takes the last record when the text does not end in a line break.
  end_record();
  return table;
}

std::string CsvField(std::string_view text, EdgeSpaces spaces) {
  bool edge = spaces == EdgeSpaces::Quoted && !text.empty() &&
              (text.front() == ' ' || text.back() == ' ');
  if (!edge && text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // A quote is written twice, so a"b becomes "a""b", which ParseCsv reads back as a"b.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
  return out;
}

}  // namespace kb::exchange
