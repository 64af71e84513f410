#include "reports/jedec.h"

#include <array>
#include <cassert>
#include <cstring>

#include "jedec/fuse_list.h"
#include "reports/cell_glyphs.h"
#include "reports/header_records.h"

namespace {

constexpr int max_fuses_per_line = 64;
constexpr int max_address_digits = 8;

constexpr CellGlyphs fuse_glyphs = make_cell_glyphs('0', '1');

// "00" to "99": the address's last two digits.
constexpr std::array<std::array<char, 2>, 100> digit_pairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (int n = 0; n < 100; ++n) pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return pairs;
}();

// One fuse line being assembled in place in its record: " L", the address of
// its first fuse (zero-filled to the device's digits, at least two, counted up
// in place), a blank, then the fuse characters.
struct FuseLine {
  explicit FuseLine(int address_digits) : digits(address_digits) {
    assert(digits >= 2 && digits <= max_address_digits);
    // All the digits' room at once: a fixed length is filled in place, with no
    // (fortified) C library call to bind at start-up; the blank then ends the address.
    std::memset(record + 2, '0', max_address_digits);
    record[2 + digits] = ' ';
  }
  int digits;
  int last_two = 0;  // the address's last two digits
  char record[2 + max_address_digits + 1 + max_fuses_per_line + 1] = {' ', 'L'};
  char* fuses() { return record + 3 + digits; }
  // Moves the address on by `n` fuses (fewer than 100): the last two digits from
  // the table, a carry counted into the digits before them. A carry out of the
  // first digit is dropped, as the zero-filled field drops it.
  void advance_address(int n) {
    last_two += n;
    if (last_two >= 100) {
      last_two -= 100;
      for (char* digit = record + digits - 1; digit >= record + 2; --digit) {
        if (*digit != '9') {
          ++*digit;
          break;
        }
        *digit = '0';
      }
    }
    std::memcpy(record + digits, digit_pairs[last_two].data(), 2);
  }
};

// Writes a line of `length` fuses taken from `fuses`: the address and the fuses
// followed by "*", then moves the address on past them.
void write_fuse_line(OutputStream& jedec, FuseLine& line, const bool* fuses, int length) {
  char* characters = line.fuses();  // a local pointer: the loop keeps it in a register
  for (int i = 0; i < length; ++i) characters[i] = fuses[i] ? '1' : '0';
  characters[length] = '*';
  Out(jedec).chars(line.record, 4 + line.digits + length).end();
  line.advance_address(length);
}

// An array line, made in place from eight cells a byte: " L", the address, a
// blank, the fuse characters and "*". Its length is a constant, so that the
// characters are made in a loop of fixed length.
void write_array_line(OutputStream& jedec, FuseLine& line, const uint8_t* cells) {
  constexpr int length = fuses_per_array_line;
  int head = 2 + line.digits;               // "L", the address and the blank
  static_assert(2 + 2 + length + 1 >= 16);  // the 16 bytes copied first lie within the line
  Out(jedec)
      .ch(' ')
      .made(head + length + 1,
            [&line, cells, head](char* dest) {
              std::memcpy(dest, line.record + 1, 16);  // the head, and bytes that the fuses then cover
              write_cell_glyphs(fuse_glyphs, cells, length, dest + head);
              dest[head + length] = '*';
            })
      .end();
  line.advance_address(length);
}

void write_header(const DeviceProfile& device, OutputStream& jedec, const DesignHeader& header) {
  if (device.jedec_start_record) Out(jedec).text(" \a\a\x01\x02").end();
  Out out(jedec);
  write_header_records(out, header);
  out.next().text(" ").text(own_file_device_field);
  out.next().text(header.security_requested ? " G1*F0*" : " G0*F0*");
  out.end();
}

}  // namespace

// The fuse lines as the fuse-line table has them: the and_array's lines straight
// from the rows' bytes, one progress dot as each row begins, then the lines of
// the fuses after the array.
void write_jedec(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& jedec = report_output(streams);
  write_header(device, jedec, header);
  FuseLine line(device.jedec_address_digits);
  const FuseLineLengths lengths = fuse_line_lengths(device);
  const int* length = lengths.begin();
  for (int row = 1; row <= device.rows; ++row) {
    write_report_progress(streams);
    // The step is a constant (the table's array lines all hold
    // fuses_per_array_line), so that the loop is counted, not read from the table.
    const uint8_t* cells = and_row(map, row);
    for (int column = 0; column < device.columns; column += fuses_per_array_line, ++length) {
      assert(*length == fuses_per_array_line);
      write_array_line(jedec, line, cells + column / 8);
    }
  }
  bool after_array[max_fuses_after_array];
  [[maybe_unused]] int after_count = fuses_after_array(device, map, after_array);
  for (int first = 0; length != lengths.end(); first += *length++) {
    assert(*length <= max_fuses_per_line && first + *length <= after_count);
    write_fuse_line(jedec, line, after_array + first, *length);
  }
  // The transmission checksum is not computed: it is always written as 0000.
  Out(jedec).text(" \x03").text("0000").next().end();
}
