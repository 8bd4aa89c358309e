#include "exchange/json_lines.h"

#include <algorithm>
#include <iterator>

#include "exchange/fields.h"

namespace kb::exchange {
namespace {

using nlohmann::json;

// Where the parser is in the text: the current line, and the line of the
// last character that is not white space (the line of the token just read;
// the parser reads one character past a number).
struct Position {
  int line = 1;
  int token_line = 1;
};

class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  CountingIterator(std::string_view text, std::size_t at, Position* pos) : text_(text), at_(at), pos_(pos) {}
  char operator*() const {
    char c = text_[at_];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') pos_->token_line = pos_->line;
    if (c == '\n') ++pos_->line;
    return c;
  }
  CountingIterator& operator++() {
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++at_;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return at_ == o.at_; }
  bool operator!=(const CountingIterator& o) const { return at_ != o.at_; }

 private:
  std::string_view text_;
  std::size_t at_;
  Position* pos_;
};

// A set is three levels deep; far deeper text is no set, and would make the
// pointers of its values long.
constexpr std::size_t kMaxDepth = 32;

// Builds the value and notes the line of each part of it.
class LineSax {
 public:
  LineSax(std::string_view text, JsonText& out, const Position& pos) : text_(text), out_(out), pos_(pos) {}

  bool null() { return Scalar(nullptr); }
  bool boolean(bool v) { return Scalar(v); }
  bool number_integer(json::number_integer_t v) { return Scalar(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Scalar(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Scalar(v); }
  bool string(json::string_t& v) { return Scalar(v); }
  bool binary(json::binary_t& v) { return Scalar(json::binary(v)); }
  bool start_object(std::size_t) { return Open(json::object(), false); }
  bool start_array(std::size_t) { return Open(json::array(), true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(json::string_t& k) {
    frames_.back().key = k;
    return true;
  }
  // In words of our own: the library's would quote the text as it stands.
  // position counts the bytes read, the one that did not fit included.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    out_.error_line = pos_.line;
    if (position > text_.size()) {
      out_.error = "the text ends before its JSON is complete";
      return false;
    }
    std::size_t at = position - 1, end = at + 1;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
    out_.error = "unexpected " + Quoted(text_.substr(at, end - at));
    return false;
  }

 private:
  struct Frame {
    json* container;
    bool array;
    std::size_t index = 0;
    std::string key;
  };

  std::string Pointer() const {
    std::string p;
    for (const Frame& f : frames_) p += "/" + (f.array ? std::to_string(f.index) : f.key);
    return p;
  }

  // Places a value where the parser stands and notes its line.
  json* Place(json&& v) {
    std::string pointer = Pointer();
    if (!out_.lines.emplace(pointer, pos_.token_line).second) out_.repeated.emplace_back(pointer, pos_.token_line);
    if (frames_.empty()) {
      out_.value = std::move(v);
      return &out_.value;
    }
    Frame& top = frames_.back();
    if (top.array) {
      top.container->push_back(std::move(v));
      return &top.container->back();
    }
    json& slot = (*top.container)[top.key];
    slot = std::move(v);
    return &slot;
  }
  void Next() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  bool Scalar(json&& v) {
    Place(std::move(v));
    Next();
    return true;
  }
  bool Open(json&& v, bool array) {
    if (frames_.size() >= kMaxDepth) {
      out_.error_line = pos_.token_line;
      out_.error = "nested deeper than any programming set";
      return false;
    }
    json* c = Place(std::move(v));
    frames_.push_back({c, array, 0, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    Next();
    return true;
  }

  std::string_view text_;
  JsonText& out_;
  const Position& pos_;
  std::vector<Frame> frames_;
};

}  // namespace

int JsonText::LineOf(const std::string& pointer) const {
  auto it = lines.find(pointer);
  return it == lines.end() ? 1 : it->second;
}

JsonText ParseJsonText(std::string_view text) {
  JsonText out;
  Position pos;
  LineSax sax(text, out, pos);
  json::sax_parse(CountingIterator(text, 0, &pos), CountingIterator(text, text.size(), &pos), &sax);
  if (out.error_line != 0) out.value = nullptr;
  return out;
}

}  // namespace kb::exchange
