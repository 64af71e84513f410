/*
 * Adds test vectors to a finished standard file and reads them back. Writing cuts the file at its
 * ETX, appends the fields and closes it with a new checksum. Reading walks the fields between STX
 * and ETX, passes over those that are neither QV nor V, and stops at the first error with its file
 * line.
 */
#include "jedec/test_vectors.h"

#include <algorithm>
#include <cstdio>

#include "jedec/fuse_list.h"

namespace {

constexpr const char* line_end = "\r\n";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_vector_char(char c) { return std::string_view("01XCHLN").find(c) != std::string_view::npos; }

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// Pads to four digits; vector 10000 simply takes five.
std::string vector_number(size_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%04zu", n);
  return text;
}

}  // namespace

std::string with_test_vectors(std::string_view standard_file, const std::vector<std::string>& vectors) {
  // The file must hold an STX and an ETX; the old ETX and the checksum behind it are dropped here.
  size_t etx = standard_file.rfind(jedec_etx);
  std::string file(standard_file.substr(0, etx));
  file.append("QV").append(std::to_string(vectors.size())).append("*").append(line_end);
  for (size_t i = 0; i < vectors.size(); ++i) {
    file.append("V").append(vector_number(i + 1)).append(" ").append(vectors[i]).append("*").append(line_end);
  }
  file += jedec_etx;
  size_t stx = file.find(jedec_stx);
  // Anything before the STX stays in the file but is left out of the sum.
  file.append(hex4(transmission_checksum(std::string_view(file).substr(stx)))).append(line_end);
  return file;
}

VectorFieldsRead read_test_vectors(std::string_view file, int pin_count) {
  VectorFieldsRead read;
  size_t stx = file.find(jedec_stx);
  size_t from = stx == std::string_view::npos ? 0 : stx + 1;
  size_t end = file.find(jedec_etx, from);
  if (end == std::string_view::npos) end = file.size();
  // The text up to the first "*" is the opening field and is not searched; without a "*" there are
  // no fields to read.
  size_t star = file.find('*', from);
  // -1 marks that no QV field has been seen, which differs from a QV field that says 0.
  long count = -1;
  int count_line = 0;
  int line = 1;
  size_t line_start = 0;
  size_t counted = 0;
  // Line numbers of positions visited in rising order.
  auto advance = [&](size_t pos) {
    for (; counted < pos; ++counted) {
      if (file[counted] == '\n') {
        ++line;
        line_start = counted + 1;
      }
    }
  };
  auto fail = [&](VectorFieldErrorKind kind, std::vector<long> numbers = {}, std::string text = "") {
    read.error = {kind, line, std::move(text), std::move(numbers)};
    return read;
  };
  for (size_t start = star == std::string_view::npos ? end : star + 1, stop; start < end; start = stop + 1) {
    stop = std::min(file.find('*', start), end);
    size_t lead = start;
    while (lead < stop && is_blank(file[lead])) ++lead;
    if (lead == stop) continue;
    // Field starts only rise, so line counting passes over the file once in all.
    advance(lead);
    std::string_view field = file.substr(lead, stop - lead);
    if (field.substr(0, 2) == "QV") {
      count = 0;
      count_line = line;
      for (char c : field.substr(2)) {
        if (is_blank(c)) continue;
        // The cap stops the number from overflowing a 32-bit long: at most 9999999 * 10 + 9 is
        // reached.
        if (!is_digit(c) || count > 9999999) return fail(VectorFieldErrorKind::count_missing);
        count = count * 10 + (c - '0');
      }
      continue;
    }
    if (field[0] != 'V') continue;
    size_t n = 1;
    long number = 0;
    while (n < field.size() && is_digit(field[n]) && number <= 9999999) number = number * 10 + (field[n++] - '0');
    if (n == 1) return fail(VectorFieldErrorKind::number_missing);
    // With two vectors already stored, 3 is due; a gap, a repeat or a start at 0 is refused.
    long due = static_cast<long>(read.vectors.size()) + 1;
    if (number != due) return fail(VectorFieldErrorKind::number_out_of_order, {number, due});
    VectorField vector{"", line, line_start};
    for (char c : field.substr(n)) {
      if (is_blank(c)) continue;
      if (!is_vector_char(c)) return fail(VectorFieldErrorKind::value_bad, {}, std::string(1, c));
      vector.pins += c;
    }
    if (static_cast<int>(vector.pins.size()) != pin_count) {
      return fail(VectorFieldErrorKind::pin_count, {number, static_cast<long>(vector.pins.size()), pin_count});
    }
    read.vectors.push_back(std::move(vector));
  }
  if (count >= 0 && count != static_cast<long>(read.vectors.size())) {
    // fail reports the current line, so it is set back to that of the QV field whose count is
    // wrong.
    line = count_line;
    return fail(VectorFieldErrorKind::count_differs, {count, static_cast<long>(read.vectors.size())});
  }
  if (count < 0 && !read.vectors.empty()) return fail(VectorFieldErrorKind::count_absent);
  read.ok = true;
  return read;
}
