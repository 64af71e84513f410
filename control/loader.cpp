#include "control/loader.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "control/program_end.h"

namespace {

constexpr int line_width = 80;

[[noreturn]] void fail_header_incomplete() { raise_design_error(design_error(DesignErrorKind::header_incomplete)); }

void read_header(Streams& streams, DesignHeader& header) {
  char line[line_width];
  if (read_design_line(streams, line, line_width) == LineRead::end_of_file) fail_header_incomplete();
  std::memcpy(header.family_code, line, 3);
  std::memcpy(header.part_type, line + 3, 5);
  std::memcpy(header.line1_text, line + 8, 72);
  for (char* dest : {header.line2, header.line3, header.line4}) {
    if (read_design_line(streams, dest, 79) == LineRead::end_of_file) fail_header_incomplete();
  }
}

bool requests_security(const DesignHeader& header) {
  for (int i = 0; i + 2 < 72; ++i) {
    if (header.line1_text[i] == 'S' && header.line1_text[i + 1] == 'E' && header.line1_text[i + 2] == 'C') return true;
  }
  return false;
}

enum class Kind : uint8_t { plain, blank, comment };

// Blank-like characters (blank, TAB, form feed) are stored as blanks; ';' ends the stored text.
constexpr std::array<Kind, 256> kinds = [] {
  std::array<Kind, 256> table{};
  for (unsigned char c : {' ', '\t', '\f'}) table[c] = Kind::blank;
  table[';'] = Kind::comment;
  return table;
}();

Kind kind(char c) { return kinds[static_cast<unsigned char>(c)]; }

// The end of the run of plain characters from `j` up to `last`. Eight characters
// are tested at a time while they lie in the line: a word holding a byte below 33
// (blank, TAB, form feed) or a ';' ends the fast steps.
int plain_run_end(const char* line, int j, int last) {
  constexpr uint64_t ones = 0x0101010101010101ULL;
  constexpr uint64_t high_bits = 0x8080808080808080ULL;
  while (j + 8 <= last + 1) {
    uint64_t word;
    std::memcpy(&word, line + j, sizeof word);
    uint64_t semicolons = word ^ (ones * ';');
    if ((((word - ones * 33) & ~word) | ((semicolons - ones) & ~semicolons)) & high_bits) break;
    j += 8;
  }
  while (j <= last && kind(line[j]) == Kind::plain) ++j;
  return j;
}

constexpr uint64_t low_bits = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in each byte of x that is zero, nothing elsewhere.
uint64_t zero_bytes(uint64_t x) { return ~(((x & low_bits) + low_bits) | x | low_bits); }

// 0x80 in each byte of x below 32 (TAB, form feed and the other control bytes), nothing elsewhere.
uint64_t control_bytes(uint64_t x) { return ~(((x & low_bits) + 0x6060606060606060ULL) | x | low_bits); }

// Whether line[0 .. last] is in stored form as it is: no control byte (TAB and
// form feed among them) and no ";", and no two blanks side by side, as most
// lines are. Eight characters are tested at a time (the buffer holds whole words).
bool in_stored_form(const char (&line)[line_width], int last) {
  static_assert(line_width % 8 == 0);
  constexpr uint64_t ones = 0x0101010101010101ULL;
  uint64_t blanks_before = 0;  // the last byte's flag of the word before, in byte 0
  for (int k = 0; 8 * k <= last; ++k) {
    uint64_t word;
    std::memcpy(&word, line + 8 * k, sizeof word);
    uint64_t blanks = zero_bytes(word ^ (ones * ' '));
    uint64_t faults = control_bytes(word) | zero_bytes(word ^ (ones * ';')) | (blanks & ((blanks << 8) | blanks_before));
    int past = last + 1 - 8 * k;  // bytes of this word that belong to the line
    if (past < 8) faults &= (uint64_t{1} << (8 * past)) - 1;
    if (faults != 0) return false;
    blanks_before = blanks >> 56;
  }
  return true;
}

// Turns a line buffer into its stored form; returns the stored length: trailing
// blanks dropped, each run of blanks stored as one blank, the text cut after its
// first ";", one closing blank appended. Runs of other characters are copied whole.
// (The heading tests below compare the line itself with letters only, so that it
// does not matter that its TABs and form feeds stay as they are.)
int compact_line(char (&line)[line_width], char* stored) {
  line[line_width - 1] = ' ';
  int last = line_width - 1;
  while (last > 0 && kind(line[last]) == Kind::blank) --last;
  if (in_stored_form(line, last)) {
    std::memcpy(stored, line, static_cast<size_t>(last + 1));
    stored[last + 1] = ' ';
    return last + 2;
  }
  int length = 0;
  for (int j = 0; j <= last;) {
    if (kind(line[j]) == Kind::blank) {
      stored[length++] = ' ';
      while (j <= last && kind(line[j]) == Kind::blank) ++j;
      continue;
    }
    int start = j;
    j = plain_run_end(line, j, last);
    std::memcpy(stored + length, line + start, static_cast<size_t>(j - start));
    length += j - start;
    if (j <= last && kind(line[j]) == Kind::comment) {
      stored[length++] = ';';
      break;
    }
  }
  stored[length++] = ' ';
  return length;
}

bool is_function_table(const char* line) {
  return std::memcmp(line, "FUNCTION", 8) == 0 && line[9] == 'T' && line[11] == 'B' && line[13] == 'E';
}

bool is_description(const char* line) { return std::memcmp(line, "DESCRIPTION", 11) == 0; }

void write_summary(const DeviceProfile& device, Streams& streams, long lines_read, long chars_read) {
  Out(streams.console_out)
      .text(" ")
      .next()
      .text(" VQL DESIGN FILE READ - ")
      .integer(lines_read, 5)
      .text(" LINES")
      .integer(chars_read, 6)
      .text(device.load_summary_tail)
      .next()
      .end();
}

}  // namespace

void load_design(const DeviceProfile& device, Streams& streams, DesignHeader& header, DesignText& text) {
  text.char_count = 0;
  text.line_count = 0;
  text.function_table_line = 0;
  text.description_line = 0;
  header.security_requested = false;
  read_header(streams, header);
  header.security_requested = requests_security(header);

  // Counts of everything read; the stored text stops before the first line that
  // does not fit, and nothing after it is stored.
  long lines_read = 0;
  long chars_read = 0;
  bool storing = true;
  char line[line_width];
  char stored[line_width];
  while (read_design_line(streams, line, line_width) == LineRead::line) {
    write_progress_dot(streams);
    ++lines_read;
    int length = compact_line(line, stored);
    chars_read += length;
    storing = storing && text.line_count < DesignText::max_lines && text.char_count + length <= DesignText::max_chars;
    if (storing) {
      int n = ++text.line_count;
      text.line_start[n] = text.char_count;
      text.line_length[n] = length;
      std::memcpy(text.chars + text.char_count, stored, static_cast<size_t>(length));
      text.char_count += length;
      if (text.function_table_line == 0 && is_function_table(line)) text.function_table_line = n;
      if (text.description_line == 0 && is_description(line)) text.description_line = n;
    }
    if (chars_read > DesignText::max_chars) Out(streams.console_out).text(" TOO MANY CHARACTERS IN INPUT FILE").end();
  }
  text.lines_read = static_cast<int>(lines_read);
  write_summary(device, streams, lines_read, chars_read);
}
