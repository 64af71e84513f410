/*
 * Flattens a fuse map into the JEDEC address order and gives the matching line lengths; both
 * functions must keep the same sections in the same order.
 */
#include "reports/fuse_list.h"

namespace {

constexpr int fuses_per_array_line = 64;
constexpr int fuses_per_steering_line = 32;

}  // namespace

std::vector<bool> fuse_list(const DeviceProfile& device, const FuseMap& map) {
  std::vector<bool> fuses;
  for (int row = 1; row <= device.rows; ++row) {
    for (int column = 1; column <= device.columns; ++column) fuses.push_back(and_cell(device, map, column, row));
  }
  for (int i = 0; i < device.output_count; ++i) fuses.push_back(map.output_polarity[device.report_order[i]]);
  for (int row = 1; row <= device.rows; ++row) {
    fuses.push_back(map.steering[row][1]);
    fuses.push_back(map.steering[row][2]);
  }
  if (device.jedec_bypass_line) {
    for (int set = 1; set <= device.output_set_count; ++set) fuses.push_back(map.output_sets[set].bypass);
  }
  return fuses;
}

std::vector<int> fuse_line_lengths(const DeviceProfile& device) {
  // The divisions drop remainders, so the lengths add up to the list's size only if the array is a
  // multiple of 64 cells and the steering cells a multiple of 32: 64 rows of 40 columns give 40
  // lines.
  std::vector<int> lengths(device.rows * device.columns / fuses_per_array_line, fuses_per_array_line);
  lengths.push_back(device.output_count);
  lengths.insert(lengths.end(), 2 * device.rows / fuses_per_steering_line, fuses_per_steering_line);
  if (device.jedec_bypass_line) lengths.push_back(device.output_set_count);
  return lengths;
}
