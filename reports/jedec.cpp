#include "reports/jedec.h"

#include <array>
#include <cstring>

#include "reports/cell_glyphs.h"
#include "reports/header_records.h"

namespace {

constexpr int fuses_per_array_line = 64;
constexpr int rows_per_steering_line = 16;
constexpr int max_fuses_per_line = 64;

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
    std::memset(record + 2, '0', static_cast<size_t>(digits));
    record[2 + digits] = ' ';
  }
  int digits;
  int last_two = 0;  // the address's last two digits
  int count = 0;
  char record[2 + 8 + 1 + max_fuses_per_line + 1] = {' ', 'L'};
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
  void add(bool blown) { fuses()[count++] = blown ? '1' : '0'; }
};

// Writes the line's record, the address and the fuses followed by "*", and
// moves the address on past the line's fuses.
void write_fuse_line(OutputStream& jedec, FuseLine& line) {
  line.fuses()[line.count] = '*';
  Out(jedec).chars(line.record, 4 + line.digits + line.count).end();
  line.advance_address(line.count);
  line.count = 0;
}

// An array line, made in place from eight cells a byte: " L", the address, a
// blank, 64 fuse characters and "*".
void write_array_line(OutputStream& jedec, FuseLine& line, const uint8_t* cells) {
  int head = 2 + line.digits;  // "L", the address and the blank
  Out(jedec)
      .ch(' ')
      .made(head + fuses_per_array_line + 1,
            [&line, cells, head](char* dest) {
              std::memcpy(dest, line.record + 1, 16);  // the head, and bytes that the fuses then cover
              write_cell_glyphs(fuse_glyphs, cells, fuses_per_array_line, dest + head);
              dest[head + fuses_per_array_line] = '*';
            })
      .end();
  line.advance_address(fuses_per_array_line);
}

void write_header(const DeviceProfile& device, OutputStream& jedec, const DesignHeader& header) {
  if (device.jedec_start_record) Out(jedec).text(" \a\a\x01\x02").end();
  Out out(jedec);
  write_header_records(out, header);
  out.next().text(" *D22").integer(40, 2).text("*");
  out.next().text(header.security_requested ? " G1*F0*" : " G0*F0*");
  out.end();
}

void write_and_array(const DeviceProfile& device, Streams& streams, const FuseMap& map, FuseLine& line) {
  OutputStream& jedec = report_output(streams);
  RowCells cells[max_rows];
  read_and_rows(device, map, 1, device.rows, cells);
  for (int row = 1; row <= device.rows; ++row) {
    // On the console the file itself shows the progress; in a file one dot per row does.
    if (streams.report_to_file) write_progress_dot(streams);
    for (int first = 0; first < device.columns; first += fuses_per_array_line) {
      write_array_line(jedec, line, cells[row - 1] + first / 8);
    }
  }
}

void write_polarity(const DeviceProfile& device, OutputStream& jedec, const FuseMap& map, FuseLine& line) {
  for (int i = 0; i < device.output_count; ++i) line.add(map.output_polarity[device.report_order[i]]);
  write_fuse_line(jedec, line);
}

void write_steering(const DeviceProfile& device, OutputStream& jedec, const FuseMap& map, FuseLine& line) {
  for (int row = 1; row <= device.rows; ++row) {
    line.add(map.steering[row][1]);
    line.add(map.steering[row][2]);
    if (row % rows_per_steering_line == 0) write_fuse_line(jedec, line);
  }
}

void write_bypass(const DeviceProfile& device, OutputStream& jedec, const FuseMap& map, FuseLine& line) {
  for (int set = 1; set <= device.output_set_count; ++set) line.add(map.output_sets[set].bypass);
  write_fuse_line(jedec, line);
}

}  // namespace

void write_jedec(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& jedec = report_output(streams);
  write_header(device, jedec, header);
  FuseLine line(device.jedec_address_digits);
  write_and_array(device, streams, map, line);
  write_polarity(device, jedec, map, line);
  write_steering(device, jedec, map, line);
  if (device.jedec_bypass_line) write_bypass(device, jedec, map, line);
  // The transmission checksum is not computed: it is always written as 0000.
  Out(jedec).text(" \x03").text("0000").next().end();
}
