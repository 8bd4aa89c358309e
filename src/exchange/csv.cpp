#include "exchange/csv.h"

namespace kb::exchange {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Bytes of the UTF-8 sequence a lead byte starts, 0 for a byte no sequence
// starts with (overlong two-byte leads C0 and C1 included, and F5 to FF).
int SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Whether the continuation bytes of a sequence are valid for its lead,
// overlong forms, surrogates and code points above 10FFFF excluded.
bool ValidSequence(std::string_view s, std::size_t i, int len) {
  if (i + static_cast<std::size_t>(len) > s.size()) return false;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  for (int k = 1; k < len; ++k) {
    if ((at(static_cast<std::size_t>(k)) & 0xC0) != 0x80) return false;
  }
  unsigned char lead = at(0), next = len > 1 ? at(1) : 0;
  if (lead == 0xE0 && next < 0xA0) return false;
  if (lead == 0xED && next > 0x9F) return false;
  if (lead == 0xF0 && next < 0x90) return false;
  if (lead == 0xF4 && next > 0x8F) return false;
  return true;
}

bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos || (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

}  // namespace

std::string_view WithoutBom(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

int FirstNonTextLine(std::string_view text) {
  int line = 1;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') ++line;
    bool control = c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    int len = SequenceLength(c);
    if (control || c == 0x7F || len == 0 || !ValidSequence(text, i, len)) return line;
    i += static_cast<std::size_t>(len);
  }
  return 0;
}

char SeparatorOf(std::string_view text) {
  text = WithoutBom(text);
  int commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text.substr(0, text.find_first_of("\r\n"))) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
  }
  return semicolons > commas ? ';' : ',';
}

CsvTable ParseCsv(std::string_view text, char separator) {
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
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
        field += text[i];
      }
      if (!closed) {
        table.error_line = start_line;
        table.error = "a quoted field is not closed";
        return table;
      }
      if (i < text.size() && text[i] != separator && line_break(i) == 0) {
        table.error_line = line;
        table.error = "text after the closing quote of a field";
        return table;
      }
      if (i >= text.size()) break;
      c = text[i];
      if (c == separator) {
        end_field();
        ++i;
        continue;
      }
    }
    if (c == separator) {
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
  end_record();
  return table;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& f = fields[i];
    if (!NeedsQuotes(f)) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
  return out;
}

}  // namespace kb::exchange
