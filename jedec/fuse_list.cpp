/*
 * Turns a fuse map into the JEDEC address order and back, and derives line lengths, the fuse count
 * and the checksums. Listing, placing and line lengths each spell out the same sequence of
 * sections, so a change to one must be made in the others, or fuses land at wrong addresses.
 */
#include "jedec/fuse_list.h"

int fuses_after_array(const DeviceProfile& device, const FuseMap& map, bool (&fuses)[max_fuses_after_array]) {
  int count = 0;
  for (int i = 0; i < device.output_count; ++i) fuses[count++] = polarity_blown(map, device.report_order[i]);
  for (int row = 1; row <= device.rows; ++row) {
    fuses[count++] = steering_blown(map, row, 1);
    fuses[count++] = steering_blown(map, row, 2);
  }
  if (device.jedec_bypass_line) {
    for (int set = 1; set <= device.output_set_count; ++set) fuses[count++] = output_set(map, set).bypass;
  }
  return count;
}

std::vector<bool> fuse_list(const DeviceProfile& device, const FuseMap& map) {
  std::vector<bool> fuses;
  for (int row = 1; row <= device.rows; ++row) {
    for (int column = 1; column <= device.columns; ++column) fuses.push_back(and_cell(device, map, column, row));
  }
  bool rest[max_fuses_after_array];
  // The argument call fills `rest` before insert copies from it, and its return value marks the
  // end of the filled part.
  fuses.insert(fuses.end(), rest, rest + fuses_after_array(device, map, rest));
  return fuses;
}

// The list must hold jedec_fuse_count(device) entries, because a single running index reads it
// without a bounds check.
void place_fuse_list(const DeviceProfile& device, const std::vector<bool>& fuses, FuseMap& map) {
  size_t fuse = 0;
  for (int row = 1; row <= device.rows; ++row) {
    RowCells cells = {};
    for (int c = 0; c < device.columns; ++c) {
      // Column index 10 goes to bit 2 of byte 1.
      if (fuses[fuse++]) cells[c / 8] = static_cast<uint8_t>(cells[c / 8] | 1u << (c % 8));
    }
    set_and_row(device, map, row, cells);
  }
  for (int i = 0; i < device.output_count; ++i) set_output_polarity(map, device.report_order[i], fuses[fuse++]);
  for (int row = 1; row <= device.rows; ++row) {
    for (int cell = 1; cell <= 2; ++cell) set_steering_cell(map, row, cell, fuses[fuse++]);
  }
  if (device.jedec_bypass_line) {
    for (int set = 1; set <= device.output_set_count; ++set) set_bypass(map, set, fuses[fuse++]);
  }
}

FuseLineLengths fuse_line_lengths(const DeviceProfile& device) {
  FuseLineLengths lines;
  auto add = [&lines](int count, int length) {
    for (int i = 0; i < count; ++i) lines.lengths[lines.count++] = length;
  };
  // These are whole-number divisions: a remainder would be dropped from the lines and so from
  // jedec_fuse_count, which adds them up.
  add(device.rows * device.columns / fuses_per_array_line, fuses_per_array_line);
  add(1, device.output_count);
  add(2 * device.rows / fuses_per_steering_line, fuses_per_steering_line);
  if (device.jedec_bypass_line) add(1, device.output_set_count);
  return lines;
}

int jedec_fuse_count(const DeviceProfile& device) {
  int count = 0;
  for (int length : fuse_line_lengths(device)) count += length;
  return count;
}

unsigned fuse_checksum(const std::vector<bool>& fuses) {
  unsigned sum = 0;
  for (size_t first = 0; first < fuses.size(); first += 8) {
    unsigned word = 0;
    // The second test lets the last word be short: ten blown fuses give words 255 and 3, sum 258.
    for (size_t bit = 0; bit < 8 && first + bit < fuses.size(); ++bit) {
      if (fuses[first + bit]) word |= 1u << bit;
    }
    sum += word;
  }
  return sum & 0xFFFFu;
}

unsigned transmission_checksum(std::string_view from_stx_to_etx) {
  unsigned sum = 0;
  // The cast keeps bytes from 0x80 up positive where char is signed.
  for (char c : from_stx_to_etx) sum += static_cast<unsigned char>(c);
  return sum & 0xFFFFu;
}
