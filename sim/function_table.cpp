#include "sim/function_table.h"

#include <array>
#include <cstring>

#include "design/design_error.h"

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

// The Level of each value character, 0 for a character that is no value.
constexpr std::array<uint8_t, 256> value_levels = [] {
  std::array<uint8_t, 256> levels{};
  levels['L'] = level_low;
  levels['0'] = level_low;
  levels['H'] = level_high;
  levels['1'] = level_high;
  levels['X'] = level_unknown;
  levels['C'] = level_pulse;
  return levels;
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
    size_t start = pos_;
    size_t end = start;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n' && text_[end] != '\f' && text_[end] != ctrl_z) {
      ++end;
    }
    pos_ = end;
    if (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ctrl_z) {
        pos_ = text_.size();
      } else {
        ++pos_;
        if (c == '\r' && pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\f')) ++pos_;
      }
    }
    ++number_;
    start_ = start;
    return text_.substr(start, end - start);
  }
  int number() const { return number_; }
  uint32_t offset() const { return static_cast<uint32_t>(pos_); }  // where the next line begins  // the line that next() returned, from 1
  uint32_t start() const { return static_cast<uint32_t>(start_); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  int number_ = 0;
};

bool is_table_heading(std::string_view line) {
  return line.size() >= 14 && line.substr(0, 8) == "FUNCTION" && line[9] == 'T' && line[11] == 'B' && line[13] == 'E';
}

bool is_description(std::string_view line) { return line.substr(0, 11) == "DESCRIPTION"; }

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

  // One line of the table; false when it ends the table.
  bool line(std::string_view line, int number, uint32_t start) {
    if (is_description(line)) return false;
    start_ = start;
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
      ColumnRole role = is_output_pin(device_, pin)   ? ColumnRole::output
                        : owns_input_column(device_, pin) ? ColumnRole::input
                                                          : ColumnRole::other;
      table_.columns.push_back({pin, role, number, token.offset + 1, std::string(token.text)});
    }
  }

  void read_vector(std::string_view line, int number, uint32_t start) {
    size_t columns = table_.columns.size();
    size_t first = table_.values.size();
    table_.values.resize(first + columns, level_unknown);
    uint8_t* values = table_.values.data() + first;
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
      if (k == comment) break;
      size_t end = i + 1;
      while (end < size && class_of(p[end]) == token_char) ++end;
      uint8_t level = end == i + 1 ? value_levels[static_cast<unsigned char>(p[i])] : 0;
      if (n < columns) {
        if (level == 0) {
          fault(TableFaultKind::bad_value, number, static_cast<int>(i) + 1, line.substr(i, end - i));
        } else if (level == level_pulse) {
          take_clock(n, number, static_cast<int>(i) + 1);
        }
        values[n] = level == 0 ? uint8_t{level_unknown} : level;
      } else if (n == columns) {
        extra_at_ = static_cast<int>(i) + 1;
      }
      ++n;
      i = end;
    }
    if (n == 0) {  // a line of only a comment or blanks is no vector
      table_.values.resize(first);
      return;
    }
    if (n != columns) {
      int column = n > columns ? extra_at_ : static_cast<int>(size) + 1;
      fault(TableFaultKind::value_count, number, column, "", static_cast<int>(columns), static_cast<int>(n));
    }
    table_.lines.push_back(number);
    table_.starts.push_back(start);
  }

  void take_clock(size_t n, int number, int column) {
    TableColumn& c = table_.columns[n];
    if (c.role == ColumnRole::clock) return;
    if (c.role == ColumnRole::other && table_.clock_column < 0) {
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
  bool dashes_checked_ = false;
  int extra_at_ = 0;
  uint32_t start_ = 0;
};

void read_table(LineCursor& lines, const DeviceProfile& device, const PinTable& pins, FunctionTable& table) {
  TableReader reader(device, pins, table);
  table.end = lines.offset();
  while (!lines.at_end()) {
    std::string_view line = lines.next();
    if (!reader.line(line, lines.number(), lines.start())) break;
    table.end = lines.offset();
  }
  reader.finish();
}

}  // namespace

FunctionTable read_design_table(std::string_view file, const DeviceProfile& device, const PinTable& pins) {
  FunctionTable table;
  LineCursor lines(file);
  while (!lines.at_end()) {
    std::string_view line = lines.next();
    if (lines.number() > header_line_count && is_table_heading(line)) {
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
    if (is_table_heading(line)) {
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
  for (const Token& token : tokens_of(line_at(text, start))) offsets.push_back(start + static_cast<uint32_t>(token.offset));
  return offsets;
}
