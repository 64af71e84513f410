#include "reports/pinout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/words.h"

namespace {

constexpr int label_width = 20;
constexpr int left_label_shown = 14;  // a left name shows its last 14 positions
constexpr int marking_width = 8;

// A pin's name as the drawing shows it: its first 20 characters after 14 blanks,
// so that the 14 positions that end where the name ends are its left-hand label,
// the name right-aligned, and the 20 after the blanks its right-hand label.
struct Label {
  char text[left_label_shown + label_width];
  int length = 0;  // characters kept
  const char* left() const { return text + length; }
  const char* right() const { return text + left_label_shown; }
};

struct PinLabels {
  Label pin[max_pins + 1];
};

struct Marking {
  char row1[marking_width];
  char row2[marking_width];
};

// The family letters spaced out on the first row, the part type on the second with
// its last two characters together.
Marking device_marking(const DesignHeader& header) {
  Marking m;
  std::memset(&m, ' ', sizeof m);
  for (int i = 0; i < 3; ++i) m.row1[1 + 2 * i] = header.family_code[i];
  for (int i = 0; i < 3; ++i) m.row2[2 * i] = header.part_type[i];
  m.row2[6] = header.part_type[3];
  m.row2[7] = header.part_type[4];
  return m;
}

// Most names are shorter than eight characters and lie well inside their line:
// such a name, from `c`, is found and copied to `name` as one word of eight
// characters, blank after the name (the word read with its first character in
// its low byte). Returns its length, or 0 for any other name.
int short_name(const char* c, const char* end, char* name) {
  if (end - c < 8) return 0;
  uint64_t word = load_word(c);
  uint64_t blanks =
      bytes_below(word ^ blank_word, 1);  // a blank is a zero byte here; the lowest flag is the first blank
  if (blanks == 0) return 0;
  int length = first_flagged_byte(blanks);
  uint64_t kept = (uint64_t{1} << (8 * length)) - 1;
  store_word(name, (word & kept) | (blank_word & ~kept));
  return length;
}

// The pin names are the first blank-separated words of the stored text, as written.
// A word longer than a slot keeps its first 20 characters and still fills one slot;
// slots left over when the text runs out stay blank.
void collect_labels(const DeviceProfile& device, const DesignText& text, PinLabels& labels) {
  for (Label& label : labels.pin) std::memset(label.text, ' ', sizeof label.text);
  int pin = 0;
  for (int n = 1; n <= text.line_count; ++n) {
    const char* line = stored_line(text, n);
    const char* end = line + text.line_length[n];  // a line end separates words
    for (const char* c = line; c < end;) {
      if (*c == ' ') {
        ++c;
        continue;
      }
      if (++pin > device.pin_count) return;
      Label& label = labels.pin[pin];
      char* name = label.text + left_label_shown;
      int kept = short_name(c, end, name);
      c += kept;
      for (; c < end && *c != ' '; ++c) {
        if (kept < label_width) name[kept++] = *c;
      }
      label.length = kept;
    }
  }
}

// A record of the drawing assembled in place and written in one piece: its
// pieces are short, and each would otherwise be an output step of its own.
struct Record {
  char text[2 * label_width + 2 * marking_width + 40];
  int length = 0;
  Record& chars(const char* characters, int count) {
    std::memcpy(text + length, characters, static_cast<size_t>(count));
    length += count;
    return *this;
  }
  Record& run(char character, int count) {
    std::memset(text + length, character, static_cast<size_t>(count));
    length += count;
    return *this;
  }
  Record& blanks(int count) { return run(' ', count); }
  Record& ch(char character) {
    text[length++] = character;
    return *this;
  }
  // "*", the pin number right-aligned in two places, "*".
  Record& pin_number(int pin) {
    return ch('*').ch(pin < 10 ? ' ' : static_cast<char>('0' + pin / 10)).ch(static_cast<char>('0' + pin % 10)).ch('*');
  }
};

void pin_line(Out& out, const DeviceProfile& device, const PinLabels& labels, int row, const char* marking) {
  int right_pin = device.pin_count + 1 - row;
  Record r;
  r.ch(' ').chars(labels.pin[row].left(), left_label_shown).blanks(3);
  r.pin_number(row).blanks(11).chars(marking, marking_width).blanks(10);
  r.pin_number(right_pin).blanks(3).chars(labels.pin[right_pin].right(), label_width);
  out.chars(r.text, r.length);
}

void spacer_line(Out& out, const char* marking) {
  Record r;
  r.ch(' ').blanks(20).ch('*').blanks(11).chars(marking, marking_width).blanks(10).ch('*');
  out.chars(r.text, r.length);
}

}  // namespace

void draw_pinout(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const DesignText& text) {
  PinLabels labels;
  collect_labels(device, text, labels);
  int rows = device.pin_count / 2;
  Marking marking = device_marking(header);
  char no_marking[marking_width];
  std::memset(no_marking, ' ', sizeof no_marking);

  OutputStream& report = report_output(streams);
  Out(report).next().text(" ").chars(header.line3, 79).end();
  Out out(report);
  Record top;
  top.ch(' ').blanks(20).run('*', 14).blanks(3).run('*', 14);
  out.next().chars(top.text, top.length);
  Record sides;
  sides.ch(' ').blanks(20).ch('*').blanks(13).ch('*').blanks(1).ch('*').blanks(13).ch('*');
  out.next().chars(sides.text, sides.length);
  for (int row = 1; row <= rows; ++row) {
    out.next();
    pin_line(out, device, labels, row, row == 1 ? marking.row1 : no_marking);
    out.next();
    spacer_line(out, row == 1 ? marking.row2 : no_marking);
  }
  Record bottom;
  bottom.ch(' ').blanks(20).run('*', 31);
  out.next().chars(bottom.text, bottom.length).end();
}

PinoutNames pinout_names(const DeviceProfile& device, const DesignText& text) {
  PinLabels labels;
  collect_labels(device, text, labels);
  PinoutNames names;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const Label& label = labels.pin[pin];
    names.word[pin].assign(label.right(), static_cast<size_t>(label.length));
    if (pin > device.pin_count / 2) {
      names.shown[pin] = names.word[pin];
      continue;
    }
    std::string left(label.left(), left_label_shown);
    names.shown[pin] = left.substr(std::min(left.find_first_not_of(' '), left.size()));
  }
  return names;
}
