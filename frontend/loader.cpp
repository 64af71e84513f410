#include "frontend/loader.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/words.h"
#include "design/design_error.h"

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

// A comparison of two Chunks (base/words.h) as two words, byte 0xFF where it
// holds, else 0: the first eight characters' in half[0], the first character's
// in its low byte.
struct Flags {
  uint64_t half[2];
  explicit Flags(auto comparison) {
    static_assert(sizeof comparison == sizeof half);
    std::memcpy(half, &comparison, sizeof half);
  }
  bool any() const { return (half[0] | half[1]) != 0; }
};

// A line buffer with a character before the line, so that every character of the
// line has one before it to be compared with; not a blank, so that a line that
// begins with one can still be kept whole.
struct LineBuffer {
  char chars[1 + line_width] = {'\0'};
  char* line() { return chars + 1; }
};

// Builds the stored form of a line sixteen characters at a time. Column 80 is
// always a blank, so the trailing blanks collapse into the closing blank, and only
// a line of blanks, which keeps one, and a line cut at its ";" get the closing
// blank appended. The stored buffer has room for 8 characters beyond the stored
// form: whole words are written and the length counts what they keep.
class Compaction {
 public:
  explicit Compaction(char* stored) : stored_(stored) {}

  // `line` is a LineBuffer's.
  int compact(const char* line) {
    static_assert(line_width % 16 == 0);
    for (int k = 0; k < line_width; k += 16) {
      if (after_blank_ && all_blanks(line + k)) continue;  // within a run of blanks
      Chunk chunk = load_chunk(line + k);
      Chunk blanks = chunk == ' ';
      // Flipping the bits of 27 keeps the bytes below 32 (TAB, form feed and the
      // other control bytes) below 32 and makes ";" a 32.
      Flags special((chunk ^ 27) < 33);
      Flags blank_pairs(blanks & (load_chunk(line + k - 1) == ' '));
      // The character before may have been a TAB, which the pairs do not show.
      if (!special.any() && (!after_blank_ || line[k] != ' ')) {
        int kept = kept_before_blanks(blank_pairs);
        if (kept >= 0) {  // as most are
          std::memcpy(stored_ + length_, &chunk, sizeof chunk);
          length_ += kept;
          after_blank_ = line[k + 15] == ' ';
          continue;
        }
      }
      Flags blank(blanks);
      for (int h = 0; h < 2; ++h) {
        const char* at = line + k + 8 * h;
        if (special.half[h] != 0) {
          if (by_characters(at)) return close();
          continue;
        }
        // A blank is dropped when the character before it is one: the flags moved
        // up one byte, the first taking the flag of the character before the word.
        uint64_t blank_before = (blank.half[h] << 8) | (after_blank_ ? 0xFF : 0);
        append_kept(load_word(at), blank.half[h] & blank_before);
        after_blank_ = (blank.half[h] >> 56) != 0;
      }
    }
    return length_ == 1 ? close() : length_;
  }

 private:
  // The characters a chunk without control bytes keeps from its start: all of them
  // without blank pairs, the text before the blanks when it ends in them (the
  // pairs flag every character from the first one on); -1 for any other chunk.
  static int kept_before_blanks(const Flags& pairs) {
    constexpr uint64_t all = ~uint64_t{0};
    auto [low, high] = pairs.half;
    if (low != 0) {
      int first = first_flagged_byte(low);
      return low == all << (8 * first) && high == all ? first : -1;
    }
    if (high == 0) return static_cast<int>(sizeof(Chunk));
    int first = first_flagged_byte(high);
    return high == all << (8 * first) ? 8 + first : -1;
  }

  static bool all_blanks(const char* at) { return load_word(at) == blank_word && load_word(at + 8) == blank_word; }

  // Appends the characters of `word` whose byte in `drops` is zero: each run of
  // kept characters is one word written.
  void append_kept(uint64_t word, uint64_t drops) {
    int left = 8;  // characters of `word` not yet looked at
    for (;;) {
      store_word(stored_ + length_, word);
      if (drops == 0) {
        length_ += left;
        return;
      }
      int kept = first_flagged_byte(drops);
      length_ += kept;
      uint64_t after_run = ~drops & high_bits & (~uint64_t{0} << (8 * kept));
      if (after_run == 0) return;
      int next = first_flagged_byte(after_run);
      if (next >= left) return;
      word >>= 8 * next;
      drops >>= 8 * next;
      left -= next;
    }
  }

  // The general rule, one character at a time, for a word that holds a control
  // byte or a ";". True when the stored text ends at a ";" in it.
  bool by_characters(const char* characters) {
    for (int i = 0; i < 8; ++i) {
      char c = characters[i];
      Kind k = kind(c);
      if (k == Kind::blank) {
        if (!after_blank_) stored_[length_++] = ' ';
        after_blank_ = true;
        continue;
      }
      stored_[length_++] = c;
      after_blank_ = false;
      if (k == Kind::comment) return true;
    }
    return false;
  }

  int close() {
    stored_[length_++] = ' ';
    return length_;
  }

  char* stored_;
  int length_ = 0;
  bool after_blank_ = false;  // the character before was a blank
};

// Turns a line buffer into its stored form; returns the stored length: column 80
// dropped, trailing blanks dropped, each run of blanks stored as one blank, the
// text cut after its first ";", one closing blank appended. `stored` has room for
// line_width + 8 characters. (The heading tests below compare the line itself with
// letters only, so that it does not matter that its TABs and form feeds stay.)
int compact_line(LineBuffer& buffer, char* stored) {
  buffer.line()[line_width - 1] = ' ';
  return Compaction(stored).compact(buffer.line());
}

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
  LineBuffer buffer;
  char* line = buffer.line();
  char spare[line_width + 8];
  while (read_design_line(streams, line, line_width) == LineRead::line) {
    write_progress_dot(streams);
    ++lines_read;
    // The stored form is built in its place in the stored text while a whole
    // buffer's room is left there, else aside and copied.
    char* place = text.chars + text.char_count;
    bool in_place = text.char_count + line_width + 8 <= DesignText::max_chars;
    int length = compact_line(buffer, in_place ? place : spare);
    chars_read += length;
    storing = storing && text.line_count < DesignText::max_lines && text.char_count + length <= DesignText::max_chars;
    if (storing) {
      int n = ++text.line_count;
      text.line_start[n] = text.char_count;
      text.line_length[n] = length;
      if (!in_place) std::memcpy(place, spare, static_cast<size_t>(length));
      text.char_count += length;
      // The line buffer holds the whole line, blank-filled to its width.
      std::string_view written(line, line_width);
      if (text.function_table_line == 0 && is_function_table_heading(written)) text.function_table_line = n;
      if (text.description_line == 0 && is_description_heading(written)) text.description_line = n;
    }
    if (chars_read > DesignText::max_chars) Out(streams.console_out).text(" TOO MANY CHARACTERS IN INPUT FILE").end();
  }
  text.lines_read = static_cast<int>(lines_read);
  write_summary(device, streams, lines_read, chars_read);
}
