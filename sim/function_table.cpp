#include "sim/function_table.h"

#include <array>
#include <cstring>

#include "base/words.h"
#include "design/design_error.h"
#include "sim/spaced_values.h"

namespace {

constexpr char ctrl_z = 26;

// How the table reads each character.
enum CharClass : uint8_t { token_char, separator, line_end, comment, text_end };

constexpr std::array<uint8_t, 256> char_classes = [] {
  std::array<uint8_t, 256> classes{};
  classes[' '] = separator;
  classes['\t'] = separator;
  classes['\r'] = line_end;
  classes['\n'] = line_end;
  classes['\f'] = line_end;
  classes[';'] = comment;
  classes[static_cast<unsigned char>(ctrl_z)] = text_end;
  return classes;
}();

// The Level of each value character; level_none for a character that is none.
constexpr std::array<uint8_t, 256> value_levels = [] {
  std::array<uint8_t, 256> levels{};
  for (uint8_t& level : levels) level = level_none;
  levels['L'] = levels['0'] = level_low;
  levels['H'] = levels['1'] = level_high;
  levels['X'] = level_unknown;
  levels['C'] = level_pulse;
  return levels;
}();

// The codes (FunctionTable::codes) that the quick reading of a vector line
// gives a value character, and a value character followed by a blank or a TAB
// (by the two characters as load_pair reads them): 3, the code of a pulse, for
// anything else, a C included, since a C is a value only in the clock column,
// which is read apart.
constexpr uint8_t not_quick = 3;
constexpr std::array<uint8_t, 256> quick_codes = [] {
  std::array<uint8_t, 256> codes{};
  for (int c = 0; c < 256; ++c)
    codes[c] = value_levels[c] == level_none || value_levels[c] == level_pulse ? not_quick : value_levels[c];
  return codes;
}();

constexpr std::array<uint8_t, 65536> value_and_blank = [] {
  std::array<uint8_t, 65536> codes{};
  for (uint8_t& code : codes) code = not_quick;
  for (int c = 0; c < 256; ++c) {
    for (unsigned char blank : {' ', '\t'}) codes[byte_pair(static_cast<unsigned char>(c), blank)] = quick_codes[c];
  }
  return codes;
}();

uint8_t class_of(char c) { return char_classes[static_cast<unsigned char>(c)]; }

// Lines of a text as the programs read them: CR LF, CR FF, CR, LF and FF each
// end a line, Ctrl-Z ends the text.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  // The next line, without its line end; advances past it.
  std::string_view next() {
    std::string_view line = text_.substr(pos_, line_end_from(pos_) - pos_);
    skip(line);
    return line;
  }
  // The next line when it is `length` characters long: the one after them ends
  // it (or the text ends there); the cursor is left as it was.
  bool peek(size_t length, std::string_view& line) const {
    size_t end = pos_ + length;
    if (end > text_.size() || (end < text_.size() && !ends_line(text_[end]))) return false;
    line = std::string_view(text_.data() + pos_, length);  // within the text: tested above
    return true;
  }

  // Takes the line that peek gave.
  void skip(std::string_view line) {
    start_ = pos_;
    pos_ += line.size();
    if (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ctrl_z) {
        odd_bytes_ = true;
        pos_ = text_.size();
      } else {
        ++pos_;
        if (c == '\r' && pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\f')) ++pos_;
      }
    }
    ++number_;
  }

  size_t remaining() const { return text_.size() - pos_; }  // bytes not yet read
  // A control byte within a line other than a TAB, or a Ctrl-Z, has been passed.
  bool odd_bytes() const { return odd_bytes_; }
  int number() const { return number_; }  // the line that next() returned, from 1
  uint32_t offset() const {
    return static_cast<uint32_t>(pos_);
  }  // where the next line begins  // the line that next() returned, from 1
  uint32_t start() const { return static_cast<uint32_t>(start_); }

 private:
  static bool ends_line(char c) { return c == '\r' || c == '\n' || c == '\f' || c == ctrl_z; }

  // Where the line from `pos` ends: its first CR, LF, FF or Ctrl-Z, or the end of
  // the text, found among the control bytes as the record layer finds them.
  size_t line_end_from(size_t pos) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text_.data());
    const unsigned char* stop = begin + text_.size();
    const unsigned char* p = begin + pos;
    for (;; ++p) {  // past a TAB or another control character within the line
      p = next_control_byte(p, stop);
      if (p == stop || ends_line(static_cast<char>(*p))) return static_cast<size_t>(p - begin);
      odd_bytes_ = odd_bytes_ || *p != '\t';
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  int number_ = 0;
  bool odd_bytes_ = false;
};

// The tokens of a line before its comment, each with its offset in the line.
struct Token {
  std::string_view text;
  int offset;
};

std::vector<Token> tokens_of(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    uint8_t k = class_of(line[i]);
    if (k == comment) break;
    if (k != token_char) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && class_of(line[i]) == token_char) ++i;
    tokens.push_back({line.substr(start, i - start), static_cast<int>(start)});
  }
  return tokens;
}

bool only_dashes(const std::vector<Token>& tokens) {
  for (const Token& t : tokens) {
    if (t.text.find_first_not_of('-') != std::string_view::npos) return false;
  }
  return true;
}

class TableReader {
 public:
  TableReader(const DeviceProfile& device, const PinTable& pins, FunctionTable& table)
      : device_(device), pins_(pins), table_(table) {}

  // A vector line read by the layout of the last one, or false, with nothing
  // taken, when it is not laid out so.
  bool quick_vector(std::string_view line, int number, uint32_t start) {
    uint64_t* codes = new_vector();
    if (!quick_read(line, codes)) {
      table_.codes.resize(table_.codes.size() - table_.code_words());
      return false;
    }
    table_.lines.push_back(number);
    table_.starts.push_back(start);
    return true;
  }

  static bool is_heading_in_other_case(std::string_view line) {
    if (line.size() < 11) return false;
    for (size_t i = 0; i < 11; ++i) {
      char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
      if (c != "DESCRIPTION"[i]) return false;
    }
    return line.size() == 11 || line[11] == ' ' || line[11] == '\t' || line[11] == ';';
  }

  // The length of the lines that quick_vector reads, 0 while there is no layout.
  size_t quick_length() const { return layout_.usable ? layout_.blanks.size() : 0; }

  // One line of the table; false when it ends the table.
  bool line(std::string_view line, int number, uint32_t start) {
    if (is_description_heading(line)) return false;
    start_ = start;
    // "Description" ends no table: the heading is known in capitals only. One
    // fault says so, instead of one per word of the description after it.
    if (is_heading_in_other_case(line)) {
      fault(TableFaultKind::heading_case, number, 1, line.substr(0, 11));
      return false;
    }
    if (table_.names_line == 0) {
      std::vector<Token> tokens = tokens_of(line);
      if (!tokens.empty()) {
        table_.names_start = start;
        read_names(tokens, number);
      }
      return true;
    }
    if (!dashes_checked_) {
      std::vector<Token> tokens = tokens_of(line);
      if (tokens.empty()) return true;
      dashes_checked_ = true;
      if (only_dashes(tokens)) return true;
    }
    read_vector(line, number, start);
    return true;
  }

  void finish() {
    if (table_.names_line == 0 && table_.heading_line != 0) {
      start_ = table_.begin;
      fault(TableFaultKind::no_names, table_.heading_line, 1, "");
    }
  }

 private:
  void fault(TableFaultKind kind, int line, int column, std::string_view text, int expected = 0, int found = 0) {
    table_.faults.push_back({kind, line, column, start_, std::string(text), expected, found});
  }

  void read_names(const std::vector<Token>& tokens, int number) {
    table_.names_line = number;
    for (const Token& token : tokens) {
      std::string_view name = token.text;
      bool polarity = true;
      if (name.size() > 1 && name[0] == '/') {
        polarity = false;
        name.remove_prefix(1);
      }
      char word[8];
      std::memset(word, ' ', sizeof word);
      size_t kept = name.size() < 8 ? name.size() : 8;
      std::memcpy(word + 8 - kept, name.data() + name.size() - kept, kept);
      int pin = find_pin(device_, pins_, word);
      if (pin == 0 || pins_.pins[pin].polarity != polarity) {
        fault(TableFaultKind::no_pin, number, token.offset + 1, token.text);
        pin = 0;
      }
      for (const TableColumn& c : table_.columns) {
        if (pin != 0 && c.pin == pin) {
          fault(TableFaultKind::pin_repeated, number, token.offset + 1, token.text);
          break;
        }
      }
      ColumnRole role = is_output_pin(device_, pin)       ? ColumnRole::output
                        : owns_input_column(device_, pin) ? ColumnRole::input
                                                          : ColumnRole::other;
      table_.columns.push_back({pin, role, number, token.offset + 1, std::string(token.text)});
    }
  }

  // Room for one more vector's codes, all zero.
  uint64_t* new_vector() {
    size_t first = table_.codes.size();
    size_t words = table_.code_words();
    if (table_.codes.capacity() < first + words) table_.codes.reserve(2 * (first + words));
    table_.codes.resize(first + words, 0);
    return table_.codes.data() + first;
  }

  void read_vector(std::string_view line, int number, uint32_t start) {
    if (quick_vector(line, number, start)) return;
    levels_.assign(table_.columns.size(), level_unknown);
    if (full_read(line, number, levels_.data())) table_.add_vector(levels_.data(), number, start);
    // else a line of only a comment or blanks: no vector
  }

  // The codes of the values of columns 0 to last - 1, each read with the blank
  // after it: `at(c)` is where the value of column c stands. A whole word of
  // columns is taken four at a time, the highest first, so that every shift is
  // by a constant; the columns of a last, partial word four at a time too.
  template <typename At>
  static void read_codes(At at, size_t last, uint64_t* codes) {
    auto code = [&](size_t c) { return uint64_t{value_and_blank[load_pair(at(c))]}; };
    auto four = [&](size_t c) { return code(c + 3) << 6 | code(c + 2) << 4 | code(c + 1) << 2 | code(c); };
    size_t c = 0;
    for (; c + 32 <= last; c += 32) {
      uint64_t word = 0;
      for (size_t j = c + 32; j > c; j -= 4) word = word << 8 | four(j - 4);
      codes[c / 32] = word;
    }
    for (; c + 4 <= last; c += 4) codes[c / 32] |= four(c) << (2 * (c % 32));
    for (; c < last; ++c) codes[c / 32] |= code(c) << (2 * (c % 32));
  }

  // A line laid out as the last line read in full that held only values and
  // blanks, read by its values' offsets. False when the line is not laid out
  // so or holds a value that needs the full reading.
  //
  // The rule: every value stands at its offset, one character long, and every
  // other character of the line is a blank. The quick way: each value but the
  // last is read together with the character after it, which must be a blank
  // (value_and_blank), so that the blanks between values need no test of their
  // own; the layout's other blanks (before the first value, between values set
  // further apart, after the last) are compared eight bytes at a time.
  bool quick_read(std::string_view line, uint64_t* codes) const {
    const Layout& layout = layout_;
    if (!layout.usable || line.size() != layout.blanks.size()) return false;
    const char* p = line.data();
    size_t size = line.size();
    if (layout.other_blanks) {
      size_t i = 0;
      for (; i + 8 <= size; i += 8) {
        if (((load_word(p + i) ^ load_word(layout.blanks.data() + i)) & load_word(layout.blank_mask.data() + i)) != 0)
          return false;
      }
      for (; i < size; ++i) {
        if (layout.blank_mask[i] != 0 && p[i] != layout.blanks[i]) return false;
      }
    }
    const uint32_t* offsets = layout.offsets.data();
    size_t last = layout.offsets.size() - 1;
    // Values one blank apart (the usual layout) are found without their offsets.
    if (layout.one_apart) {
      if (!spaced_codes(p + offsets[0], last, codes)) return false;
    } else {
      read_codes([p, offsets](size_t c) { return p + offsets[c]; }, last, codes);
    }
    codes[last / 32] |= uint64_t{quick_codes[static_cast<unsigned char>(p[offsets[last]])]} << (2 * (last % 32));
    // Code 3 stands only in the clock column, whose value is read apart, with
    // its blank: its code is cleared before the test of every other and set after.
    size_t clock = 0;
    uint64_t clock_code = 0;
    if (table_.clock_column >= 0) {
      clock = static_cast<size_t>(table_.clock_column);
      uint8_t level = value_levels[static_cast<unsigned char>(p[offsets[clock]])];
      if (level == level_none || (clock < last && class_of(p[offsets[clock] + 1]) != separator)) return false;
      codes[clock / 32] &= ~(uint64_t{3} << (2 * (clock % 32)));
      clock_code = level_code(level) << (2 * (clock % 32));
    }
    uint64_t bad = 0;
    for (size_t w = 0; w <= last / 32; ++w) bad |= codes[w] & codes[w] >> 1;
    codes[clock / 32] |= clock_code;
    return (bad & 0x5555555555555555ULL) == 0;
  }

  // Every rule of a vector line, each fault found. False for a line that holds no value.
  bool full_read(std::string_view line, int number, uint8_t* values) {
    size_t columns = table_.columns.size();
    size_t faults = table_.faults.size();
    bool only_values = true;
    std::vector<uint32_t> offsets;
    size_t n = 0;
    size_t i = 0;
    const char* p = line.data();
    size_t size = line.size();
    while (i < size) {
      uint8_t k = class_of(p[i]);
      if (k == separator) {
        ++i;
        continue;
      }
      if (k == comment) {
        only_values = false;
        break;
      }
      size_t end = i + 1;
      while (end < size && class_of(p[end]) == token_char) ++end;
      uint8_t level = end == i + 1 ? value_levels[static_cast<unsigned char>(p[i])] : level_none;
      if (n < columns) {
        if (level == level_none) {
          fault(TableFaultKind::bad_value, number, static_cast<int>(i) + 1, line.substr(i, end - i));
        } else if (level == level_pulse) {
          take_clock(n, number, static_cast<int>(i) + 1);
        }
        values[n] = level == level_none ? uint8_t{level_unknown} : level;
        offsets.push_back(static_cast<uint32_t>(i));
      } else if (n == columns) {
        extra_at_ = static_cast<int>(i) + 1;
      }
      ++n;
      i = end;
    }
    if (n == 0) return false;
    if (n != columns) {
      int column = n > columns ? extra_at_ : static_cast<int>(size) + 1;
      fault(TableFaultKind::value_count, number, column, "", static_cast<int>(columns), static_cast<int>(n));
    }
    if (only_values && table_.faults.size() == faults) take_layout(line, std::move(offsets));
    return true;
  }

  void take_layout(std::string_view line, std::vector<uint32_t> offsets) {
    layout_.blanks.assign(line);
    layout_.blank_mask.assign(line.size(), '\xFF');
    for (size_t c = 0; c < offsets.size(); ++c) {
      layout_.blank_mask[offsets[c]] = 0;
      if (c + 1 < offsets.size()) layout_.blank_mask[offsets[c] + 1] = 0;  // read with its value
    }
    layout_.other_blanks = layout_.blank_mask.find('\xFF') != std::string::npos;
    layout_.one_apart = true;
    for (size_t c = 1; c < offsets.size(); ++c)
      layout_.one_apart = layout_.one_apart && offsets[c] == offsets[0] + 2 * c;
    layout_.offsets = std::move(offsets);
    layout_.usable = true;
  }

  void take_clock(size_t n, int number, int column) {
    TableColumn& c = table_.columns[n];
    if (c.role == ColumnRole::clock) return;
    if (c.role == ColumnRole::other && table_.clock_column < 0) {
      // A name that several pins bear (NC) names no one pin to pulse.
      int bearers = 0;
      for (int pin = 1; pin <= device_.pin_count; ++pin) {
        bearers += std::memcmp(pins_.pins[pin].name, pins_.pins[c.pin].name, sizeof pins_.pins[pin].name) == 0;
      }
      if (bearers > 1) {
        fault(TableFaultKind::clock_name_shared, number, column, c.name, 0, bearers);
        return;
      }
      c.role = ColumnRole::clock;
      table_.clock_column = static_cast<int>(n);
      return;
    }
    TableFaultKind kind = c.role == ColumnRole::other   ? TableFaultKind::two_clocks
                          : c.role == ColumnRole::input ? TableFaultKind::clock_on_input
                                                        : TableFaultKind::clock_not_here;
    fault(kind, number, column, c.name);
  }

  const DeviceProfile& device_;
  const PinTable& pins_;
  FunctionTable& table_;
  std::vector<uint8_t> levels_;  // a vector read in full
  bool dashes_checked_ = false;
  int extra_at_ = 0;
  // The layout of the last vector line read in full that held only values and
  // blanks: the line itself, a mask of its blank bytes, its values' offsets.
  struct Layout {
    bool usable = false;
    bool other_blanks = false;  // blanks that no value is read with
    bool one_apart = false;     // every value one blank after the one before
    std::string blanks;
    std::string blank_mask;
    std::vector<uint32_t> offsets;
  } layout_;
  uint32_t start_ = 0;
};

void read_table(LineCursor& lines, const DeviceProfile& device, const PinTable& pins, FunctionTable& table) {
  TableReader reader(device, pins, table);
  table.end = lines.offset();
  bool reserved = false;
  while (!lines.at_end()) {
    std::string_view line;
    size_t quick = reader.quick_length();
    if (quick != 0 && !reserved) {
      // Room for as many vectors as lines of this length fill the rest, so that
      // a table of many vectors is not copied as it grows.
      reserved = true;
      size_t more = static_cast<size_t>(table.vector_count()) + lines.remaining() / (quick + 1);
      table.codes.reserve(more * table.code_words());
      table.lines.reserve(more);
      table.starts.reserve(more);
    }
    if (quick != 0 && lines.peek(quick, line) && reader.quick_vector(line, lines.number() + 1, lines.offset())) {
      lines.skip(line);
      table.end = lines.offset();
      continue;
    }
    line = lines.next();
    if (!reader.line(line, lines.number(), lines.start())) break;
    table.end = lines.offset();
  }
  reader.finish();
  // Every byte before the cursor is text unless the cursor says otherwise: a
  // line read by its layout holds only values and blanks.
  table.all_text_read = !lines.odd_bytes() && lines.at_end();
}

}  // namespace

uint8_t value_level(char c) { return value_levels[static_cast<unsigned char>(c)]; }

void FunctionTable::add_vector(const uint8_t* levels, int line, uint32_t start) {
  size_t first = codes.size();
  codes.resize(first + code_words(), 0);
  for (size_t c = 0; c < columns.size(); ++c) codes[first + c / 32] |= level_code(levels[c]) << (2 * (c % 32));
  lines.push_back(line);
  starts.push_back(start);
}

FunctionTable read_design_table(std::string_view file, const DeviceProfile& device, const PinTable& pins) {
  FunctionTable table;
  LineCursor lines(file);
  while (!lines.at_end()) {
    std::string_view line = lines.next();
    if (lines.number() > header_line_count && is_function_table_heading(line)) {
      table.present = true;
      table.heading_line = lines.number();
      table.begin = lines.start();
      read_table(lines, device, pins, table);
      break;
    }
  }
  return table;
}

FunctionTable read_table_file(std::string_view file, const DeviceProfile& device, const PinTable& pins) {
  FunctionTable table;
  table.present = true;
  LineCursor lines(file);
  // The heading, when the file has one, comes before everything but comments.
  LineCursor ahead = lines;
  while (!ahead.at_end()) {
    std::string_view line = ahead.next();
    if (tokens_of(line).empty()) continue;
    if (is_function_table_heading(line)) {
      table.heading_line = ahead.number();
      table.begin = ahead.start();
      lines = ahead;
    }
    break;
  }
  read_table(lines, device, pins, table);
  return table;
}

std::string_view line_at(std::string_view text, uint32_t start) {
  LineCursor lines(text.substr(start));
  return lines.next();
}

std::vector<uint32_t> value_offsets(std::string_view text, uint32_t start) {
  std::vector<uint32_t> offsets;
  for (const Token& token : tokens_of(line_at(text, start)))
    offsets.push_back(start + static_cast<uint32_t>(token.offset));
  return offsets;
}
