#pragma once
// The function table: a list of pins and the vectors that drive and check them.
//
// It stands at the end of a design, from its FUNCTION TABLE heading (recognised
// as the loader recognises it) up to the DESCRIPTION heading or the end of the
// file, or in a file of its own with the heading optional. Its first line that
// holds more than a comment names pins by their pin-list names, in any order; a
// line of dashes may follow; every further line that holds more than a comment
// is one vector of one value per named pin: L or 0, H or 1, X (not driven, not
// checked) and C (a clock pulse, in the clock column only). ";" starts a comment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/scanner.h"

enum class ColumnRole {
  input,   // a pin that owns input columns and is no output: its values are driven
  output,  // an output pin: its values are the levels expected
  clock,   // the pin whose column holds C
  other,   // a pin that owns no input column and is not the clock: its values feed nothing
};

struct TableColumn {
  int pin;
  ColumnRole role;
  int line;  // where the name stands: file line and column, from 1
  int column;
  std::string name;
};

enum class TableFaultKind {
  no_pin,             // a name that is no pin-list name
  pin_repeated,       // a pin named twice
  no_names,           // a heading and no line of names
  value_count,        // a vector with more or fewer values than names
  bad_value,          // a value that is none of L H 0 1 X C
  clock_not_here,     // C in the column of an output, or of a pin other than the clock
  two_clocks,         // C in the columns of two pins that own no input column
  clock_on_input,     // C in the column of a pin that owns an input column
  heading_case,       // "Description": a heading in other than capitals, which ends nothing; text: as written
  clock_name_shared,  // C in the column of a name that several pins bear: found: how many
  field_value_bad,    // a V field's value that its pin does not take: found: the value, expected: the pin's
                      // FieldPinKind, pin: the pin
};

// What a pin is in a V field, for the values it takes: an input 0, 1, X; an
// output H, L, X; the clock C, 0, 1, X; any other pin without an input
// column (power, ground, unused) N.
enum class FieldPinKind { input, output, clock, other };

struct TableFault {
  TableFaultKind kind;
  int line;  // file line and column, from 1
  int column;
  uint32_t start;    // the line's offset in the text parsed
  std::string text;  // the name or value concerned
  int expected = 0;  // value_count: the names; the values found
  int found = 0;
  int pin = 0;  // field_value_bad: the pin
};

// A vector's value in one column: one bit each for H, L and a pulse, none for X.
enum Level : uint8_t { level_unknown = 0, level_high = 1, level_low = 2, level_pulse = 4 };

// The value as a table writes it: H, L, X or C.
inline char level_char(uint8_t level) { return "XHL?C"[level & 7]; }

// The Level that a value character stands for: L or 0, H or 1, X, C (a pulse);
// level_none for any other character.
inline constexpr uint8_t level_none = 0x80;
uint8_t value_level(char c);

// A Level's two-bit code in FunctionTable::codes.
inline uint64_t level_code(uint8_t level) { return level == level_pulse ? 3 : level & 3; }

struct FunctionTable {
  bool present = false;  // a heading, or a table file
  int heading_line = 0;  // file line of the heading; 0 when there is none
  int names_line = 0;
  std::vector<TableColumn> columns;
  int clock_column = -1;  // index into columns, -1 when no column holds C
  // Vector after vector, each column's value as a two-bit code (that of its
  // Level for H, L and X; both bits for a pulse), 32 columns to a word: column c
  // of vector v in bits 2 (c % 32) and up of word v * code_words() + c / 32.
  // Every value is that small, and 64 vectors' words turned by one transpose
  // give 32 columns' H and L lanes.
  std::vector<uint64_t> codes;
  std::vector<int> lines;        // each vector's file line
  std::vector<uint32_t> starts;  // each vector's line: its offset in the text parsed
  std::vector<TableFault> faults;
  uint32_t names_start = 0;  // the names line's offset in the text parsed
  uint32_t begin = 0;        // the table's text: from its heading (or the file's start) up to
  uint32_t end = 0;          // the DESCRIPTION line or the end of the text
  // Every byte of the text from the table's start to its end was read as text:
  // none is a control byte but line ends and TABs (a Ctrl-Z not included), and
  // no text follows the table.
  bool all_text_read = false;

  int vector_count() const { return static_cast<int>(lines.size()); }
  size_t code_words() const { return (columns.size() + 31) / 32; }
  // The value of vector v in column c.
  uint8_t level(int v, size_t c) const {
    unsigned code = codes[static_cast<size_t>(v) * code_words() + c / 32] >> (2 * (c % 32)) & 3;
    return code == 3 ? uint8_t{level_pulse} : static_cast<uint8_t>(code);
  }
  // Appends a vector of one Level per column, at file line `line` and offset `start`.
  void add_vector(const uint8_t* levels, int line, uint32_t start);
};

// The function table of a design file, whose whole text is `file`: from the
// first body line (after the four header lines) that is a FUNCTION TABLE
// heading. `present` is false when there is none.
FunctionTable read_design_table(std::string_view file, const DeviceProfile& device, const PinTable& pins);

// A table file of its own: the heading is optional.
FunctionTable read_table_file(std::string_view file, const DeviceProfile& device, const PinTable& pins);

// Where the values of the line at `start` of `text` stand: the offset of each
// value, in column order (for printing a table back with values replaced).
std::vector<uint32_t> value_offsets(std::string_view text, uint32_t start);

// The line of `text` that begins at `start`, without its line end.
std::string_view line_at(std::string_view text, uint32_t start);
