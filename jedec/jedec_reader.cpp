#include "jedec/jedec_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "devices/known_devices.h"
#include "jedec/fuse_list.h"
#include "jedec/set_kinds_note.h"

namespace {

// JEDEC field letters that carry nothing the fuse map needs (note, device, test
// vectors, pin list, timing, ...): read over.
constexpr std::string_view ignored_fields = "NDVXPTJAEKRSU";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hexadecimal digit; callers test for it before they use the
// value.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Bounds fuse addresses while the L fields are read, when the device is not yet known.
int largest_fuse_count() {
  int largest = 0;
  for (int i = 0; i < known_device_count; ++i) largest = std::max(largest, jedec_fuse_count(*known_device(i)));
  return largest;
}

// What the fields of one transmission said.
struct Fields {
  std::vector<signed char> fuses;  // -1: not set by any L field
  int fuse_count = -1;             // QF
  int fuse_count_line = 0;
  int pin_count = -1;  // QP
  int pin_count_line = 0;
  int default_fuse = -1;  // F
  int default_fuse_line = 0;
  int security = -1;  // G
  int security_line = 0;
  int checksum = -1;  // C
  int checksum_line = 0;
  std::string_view kinds_note;  // the text of the note naming the output sets' kinds
  int kinds_note_line = 0;
};

// The one exception type read_jedec catches; others, such as a failed allocation, pass through it.
struct Failure {
  JedecError error;
};

// Line numbers of positions in the file, for positions visited in rising order.
class LineCounter {
 public:
  // Keeps a view only, so the bytes must outlive the counter.
  explicit LineCounter(std::string_view bytes) : bytes_(bytes) {}
  int line_at(size_t pos) {
    for (; scanned_ < pos && scanned_ < bytes_.size(); ++scanned_) {
      if (bytes_[scanned_] == '\n') ++line_;
    }
    return line_;
  }

 private:
  std::string_view bytes_;
  size_t scanned_ = 0;
  int line_ = 1;
};

[[noreturn]] void fail(int line, JedecErrorKind kind, std::vector<long> numbers = {}, std::string text = "",
                       const DeviceProfile* device = nullptr, const DeviceProfile* other = nullptr) {
  throw Failure{JedecError{kind, line, std::move(text), std::move(numbers), device, other}};
}

// Reads the decimal number at the front of `text`, removing it; one of more
// than nine significant digits is larger than any fuse address or count can be.
std::optional<long> take_number(std::string_view& text, int line) {
  size_t n = 0;
  long value = 0;
  while (n < text.size() && is_digit(text[n])) {
    if (value > 99999999) {
      fail(line, JedecErrorKind::number_too_large, {},
           std::string(text.substr(0, text.find_first_not_of("0123456789"))));
    }
    value = value * 10 + (text[n++] - '0');
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

std::string_view trim_front(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

bool rest_is_blank(std::string_view text) { return trim_front(text).empty(); }

// Sets a field's value (-1 while unset) and its line. A field that stands again
// must say the same, or the file says two things: the first keeps its line.
void set_field(int& value, int& value_line, int given, int line, const std::string& letters) {
  if (value >= 0 && value != given) fail(line, JedecErrorKind::field_contradicts, {given, value, value_line}, letters);
  if (value >= 0) return;
  value = given;
  value_line = line;
}

void read_fuse_list(std::string_view text, int line, Fields& fields) {
  std::optional<long> address = take_number(text, line);
  if (!address) fail(line, JedecErrorKind::fuse_number_missing);
  long fuse = *address;
  static const long largest = largest_fuse_count();
  for (char c : text) {
    if (is_blank(c)) continue;
    if (c != '0' && c != '1') fail(line, JedecErrorKind::fuse_value_bad, {*address}, std::string(1, c));
    if (fuse >= largest) fail(line, JedecErrorKind::fuse_beyond_devices, {fuse});
    if (static_cast<long>(fields.fuses.size()) <= fuse) fields.fuses.resize(fuse + 1, -1);
    if (fields.fuses[fuse] != -1) fail(line, JedecErrorKind::fuse_set_twice, {fuse});
    fields.fuses[fuse] = static_cast<signed char>(c - '0');
    ++fuse;
  }
}

// A field whose value is the single digit 0 or 1 (G, F).
int read_bit(std::string_view text, int line, const char* field) {
  text = trim_front(text);
  if (text.empty() || (text[0] != '0' && text[0] != '1') || !rest_is_blank(text.substr(1)))
    fail(line, JedecErrorKind::bit_field_bad, {}, field);
  return text[0] - '0';
}

int read_count(std::string_view text, int line, const char* field) {
  std::optional<long> value = take_number(text, line);
  if (!value || !rest_is_blank(text)) fail(line, JedecErrorKind::count_missing, {}, field);
  return static_cast<int>(*value);
}

void read_field(std::string_view field, int line, Fields& fields) {
  char letter = field[0];
  std::string_view rest = field.substr(1);
  switch (letter) {
    case 'L': read_fuse_list(rest, line, fields); return;
    case 'G': set_field(fields.security, fields.security_line, read_bit(rest, line, "G"), line, "G"); return;
    case 'F': set_field(fields.default_fuse, fields.default_fuse_line, read_bit(rest, line, "F"), line, "F"); return;
    case 'C': {
      int sum = 0;
      bool hex = rest.size() >= 4 && rest_is_blank(rest.substr(4));
      for (size_t i = 0; hex && i < 4; ++i) {
        hex = hex_value(rest[i]) >= 0;
        sum = sum * 16 + hex_value(rest[i]);
      }
      if (!hex) fail(line, JedecErrorKind::checksum_field_bad);
      set_field(fields.checksum, fields.checksum_line, sum, line, "C");
      return;
    }
    case 'Q':
      if (!rest.empty() && rest[0] == 'F') {
        set_field(fields.fuse_count, fields.fuse_count_line, read_count(rest.substr(1), line, "QF"), line, "QF");
      } else if (!rest.empty() && rest[0] == 'P') {
        set_field(fields.pin_count, fields.pin_count_line, read_count(rest.substr(1), line, "QP"), line, "QP");
      } else if (rest.empty() || rest[0] != 'V') {
        fail(line, JedecErrorKind::q_field_unknown);
      }
      return;
    case 'N': {
      // Notes are free text, but for the one that names the output sets' kinds.
      std::string_view note = trim_front(rest);
      if (note.substr(0, set_kinds_note_opening.size()) != set_kinds_note_opening) return;
      if (!fields.kinds_note.empty() && fields.kinds_note != note)
        fail(line, JedecErrorKind::set_kinds_notes_differ, {fields.kinds_note_line});
      fields.kinds_note = note;
      fields.kinds_note_line = line;
      return;
    }
    default:
      if (ignored_fields.find(letter) == std::string_view::npos)
        fail(line, JedecErrorKind::field_unknown, {}, std::string(1, letter));
  }
}

// Reads every field from `from` (the free text up to the first "*"
// is passed over) to the ETX at `end`.
Fields read_fields(std::string_view bytes, size_t from, size_t end, LineCounter& lines) {
  size_t star = bytes.find('*', from);
  if (star == std::string_view::npos || star > end) fail(lines.line_at(end), JedecErrorKind::no_field);
  Fields fields;
  for (size_t start = star + 1, stop; start < end; start = stop + 1) {
    stop = std::min(bytes.find('*', start), end);
    size_t lead = start;
    while (lead < stop && is_blank(bytes[lead])) ++lead;
    if (lead == stop) continue;
    int line = lines.line_at(lead);
    if (stop == end) fail(line, JedecErrorKind::field_unclosed);
    read_field(bytes.substr(lead, stop - lead), line, fields);
  }
  return fields;
}

// Where the programs' file begins its fields: at its device line, the line after
// the header text (which may hold any character, so fields are read from here on).
std::optional<size_t> find_program_fields(std::string_view bytes) {
  for (size_t start = 0; start < bytes.size();) {
    size_t newline = bytes.find('\n', start);
    size_t stop = newline == std::string_view::npos ? bytes.size() : newline;
    std::string_view line = bytes.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The whole line must match, so the same characters inside a longer header line do not start
    // the fields.
    if (line == own_file_device_field) return start;
    start = stop + 1;
  }
  return std::nullopt;
}

// The programs' file holds the design's four header lines just before its
// device line, the first as the design's first 79 characters.
std::string program_header_line(std::string_view bytes, size_t device_line_at) {
  size_t start = device_line_at;
  for (int line = 0; line < 4; ++line) {
    if (start == 0) return "";
    // The byte at start - 1 is the newline that ends the line before, so the search for that
    // line's own start begins at start - 2. For "A\nB\nC\nD\n" followed by the device line, start
    // goes 8, 6, 4, 2, 0 and the result is "A". With fewer than four lines ahead the result is
    // empty.
    size_t newline = start >= 2 ? bytes.rfind('\n', start - 2) : std::string_view::npos;
    start = newline == std::string_view::npos ? 0 : newline + 1;
  }
  std::string_view line = bytes.substr(start, bytes.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// The 40-pin programs' file begins with BEL BEL SOH STX; a STX without them opens a standard transmission.
bool opens_standard_transmission(std::string_view bytes, size_t stx_at) {
  // With fewer than three bytes ahead the prefix cannot be there, and the test also keeps stx_at -
  // 3 from wrapping around.
  return stx_at < 3 || bytes.substr(stx_at - 3, 3) != "\a\a\x01";
}

void check_transmission_checksum(std::string_view bytes, size_t stx_at, size_t etx_at, LineCounter& lines) {
  std::string_view digits = bytes.substr(etx_at + 1, 4);
  int line = lines.line_at(etx_at);
  int written = 0;
  for (char c : digits) written = hex_value(c) < 0 ? -1 : (written < 0 ? -1 : written * 16 + hex_value(c));
  if (digits.size() < 4 || written < 0) fail(line, JedecErrorKind::transmission_checksum_missing);
  if (written == 0) return;  // 0000: no checksum given
  unsigned sum = transmission_checksum(bytes.substr(stx_at, etx_at - stx_at + 1));
  if (static_cast<int>(sum) != written)
    fail(line, JedecErrorKind::transmission_checksum_wrong, {written, static_cast<long>(sum)});
}

const DeviceProfile& choose_device(const Fields& fields, const DeviceProfile* forced) {
  if (fields.fuse_count >= 0) {
    for (int i = 0; i < known_device_count; ++i) {
      const DeviceProfile* device = known_device(i);
      if (jedec_fuse_count(*device) != fields.fuse_count) continue;
      if (forced && forced != device)
        fail(fields.fuse_count_line, JedecErrorKind::fuse_count_other_device, {fields.fuse_count}, "", device, forced);
      return *device;
    }
    fail(fields.fuse_count_line, JedecErrorKind::fuse_count_unknown, {fields.fuse_count});
  }
  if (forced) return *forced;
  int last = static_cast<int>(fields.fuses.size());
  for (int i = 0; i < known_device_count; ++i) {
    if (jedec_fuse_count(*known_device(i)) == last) return *known_device(i);
  }
  fail(0, JedecErrorKind::device_unknown, {last});
}

void check_fields(const Fields& fields, const DeviceProfile& device) {
  int count = jedec_fuse_count(device);
  if (static_cast<int>(fields.fuses.size()) > count)
    fail(0, JedecErrorKind::fuse_beyond_device, {static_cast<long>(fields.fuses.size()) - 1}, "", &device);
  if (fields.pin_count >= 0 && fields.pin_count != device.pin_count)
    fail(fields.pin_count_line, JedecErrorKind::pin_count_mismatch, {fields.pin_count}, "", &device);
  if (fields.default_fuse >= 0) return;
  for (int fuse = 0; fuse < count; ++fuse) {
    if (fuse >= static_cast<int>(fields.fuses.size()) || fields.fuses[fuse] < 0)
      fail(0, JedecErrorKind::fuse_unset, {fuse});
  }
}

// The device's fuse list in address order, unset fuses taking the default.
std::vector<bool> listed_fuses(const Fields& fields, int count) {
  // With F1, a count of 4 and a list of 0, -1, 1, the result is 0, 1, 1, 1. Without an F field,
  // check_fields has already made sure that no gap is left.
  std::vector<bool> fuses(count, fields.default_fuse == 1);
  // Relies on check_fields having refused a list longer than count; a longer one would write past
  // the vector's end.
  for (int fuse = 0; fuse < static_cast<int>(fields.fuses.size()); ++fuse) {
    if (fields.fuses[fuse] >= 0) fuses[fuse] = fields.fuses[fuse] == 1;
  }
  return fuses;
}

void check_fuse_checksum(const Fields& fields, const std::vector<bool>& fuses) {
  if (fields.checksum < 0) return;
  unsigned sum = fuse_checksum(fuses);
  if (static_cast<int>(sum) != fields.checksum)
    fail(fields.checksum_line, JedecErrorKind::fuse_checksum_wrong, {fields.checksum, static_cast<long>(sum)});
}

// Places the fuse list in the map, in the order of the device's file: the AND
// array row by row, the output polarity cells, the steering cells, the bypass cells.
void fill_fuse_map(const DeviceProfile& device, const std::vector<bool>& fuses, JedecContents& contents) {
  clear_fuse_map(contents.fuses);
  clear_output_sets(contents.fuses);
  place_fuse_list(device, fuses, contents.fuses);
  contents.set_kinds_known = device.jedec_bypass_line;
}

// The kinds note, for a device whose fuse list holds no bypass cells (where
// it does, the list says the kinds and the note is no more than a note).
void read_kinds_note(const Fields& fields, JedecContents& contents) {
  const DeviceProfile& device = *contents.device;
  if (fields.kinds_note.empty() || device.jedec_bypass_line) return;
  if (!read_set_kinds_note(fields.kinds_note, device, contents.fuses))
    fail(fields.kinds_note_line, JedecErrorKind::set_kinds_note_bad, {}, "", &device);
  contents.set_kinds_known = true;
}

JedecContents read_transmission(std::string_view bytes, const DeviceProfile* forced) {
  LineCounter lines(bytes);
  size_t stx_at = bytes.find(jedec_stx);
  bool standard = stx_at != std::string_view::npos && opens_standard_transmission(bytes, stx_at);
  size_t from = 0;
  if (standard) {
    from = stx_at + 1;
  } else if (std::optional<size_t> program = find_program_fields(bytes)) {
    from = *program;
  } else {
    fail(0, JedecErrorKind::no_transmission);
  }
  size_t etx_at = bytes.find(jedec_etx, from);
  if (etx_at == std::string_view::npos) fail(lines.line_at(bytes.size()), JedecErrorKind::no_etx);
  Fields fields = read_fields(bytes, from, etx_at, lines);
  if (standard) check_transmission_checksum(bytes, stx_at, etx_at, lines);
  const DeviceProfile& device = choose_device(fields, forced);
  check_fields(fields, device);
  std::vector<bool> fuses = listed_fuses(fields, jedec_fuse_count(device));
  check_fuse_checksum(fields, fuses);
  JedecContents contents;
  contents.device = &device;
  contents.form = standard ? JedecForm::standard_file : JedecForm::program_file;
  contents.security = fields.security == 1;
  if (!standard) contents.header_line = program_header_line(bytes, from);
  fill_fuse_map(device, fuses, contents);
  read_kinds_note(fields, contents);
  return contents;
}

}  // namespace

JedecContents compiled_contents(const DeviceProfile& device, const FuseMap& map, bool security) {
  JedecContents contents;
  contents.device = &device;
  contents.fuses = map;
  contents.security = security;
  contents.set_kinds_known = true;  // in the fuse list or in the kinds note
  return contents;
}

JedecRead read_jedec(std::string_view bytes, const DeviceProfile* device) {
  JedecRead result;
  try {
    result.contents = read_transmission(bytes, device);
    // Set last, so ok stays false when the read throws. The contents then keep their defaults,
    // with a null device, and only the error is filled in.
    result.ok = true;
  } catch (const Failure& failure) {
    result.error = failure.error;
  }
  return result;
}
