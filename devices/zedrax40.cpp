// The 40-pin device, part type 57K09.
#include "devices/geometry.h"

namespace {

// Builds the 40-pin profile as a constant: the helpers of geometry.h write columns, rows and sets
// into shared pin entries, and plain assignments add texts and report settings. The compiler runs
// both this and the checks on its result, so a table that breaks a checked rule stops the build.
constexpr DeviceProfile build() {
  DeviceProfile d{};
  d.part_type = "57K09";
  d.pin_count = 40;
  // Of pins with equal names, find_pin returns the lowest-numbered, and index_pins inserts pin 1
  // last to agree.
  d.find_pin_takes_highest = false;
  d.rows = 128;
  d.columns = 64;
  d.output_set_count = 2;
  d.output_count = 16;

  // With offset -1 pin 1 owns columns 64 and 63; with +1, as for pin 21 below, 29 and 30.
  assign_columns(d, {1, 2, 3, 4}, {64, 60, 56, 52}, -1);
  assign_columns(d, {6, 7, 8, 9}, {50, 54, 58, 62}, -1);
  assign_columns(d, {11, 12, 13, 14}, {2, 6, 10, 14}, -1);
  assign_columns(d, {17, 18, 19, 20}, {16, 12, 8, 4}, -1);
  assign_columns(d, {21, 22, 23, 24}, {29, 25, 21, 17}, +1);
  assign_columns(d, {26, 27, 28, 29}, {19, 23, 27, 31}, +1);
  assign_columns(d, {31, 32, 33, 34}, {35, 39, 43, 47}, +1);
  assign_columns(d, {37, 38, 39, 40}, {45, 41, 37, 33}, +1);

  assign_pair(d, 17, 18, 1);
  assign_pair(d, 19, 20, 17);
  assign_pair(d, 21, 22, 33);
  assign_pair(d, 23, 24, 49);
  assign_pair(d, 37, 38, 65);
  assign_pair(d, 39, 40, 81);
  assign_pair(d, 1, 2, 97);
  // Pin 3 counts up from row 113, pin 4 down from 128, the last row.
  assign_pair(d, 3, 4, 113);

  assign_set(d, 1, {17, 18, 19, 20, 21, 22, 23, 24});
  assign_set(d, 2, {37, 38, 39, 40, 1, 2, 3, 4});

  int order[] = {17, 18, 19, 20, 21, 22, 23, 24, 37, 38, 39, 40, 1, 2, 3, 4};
  for (int i = 0; i < 16; ++i) d.report_order[i] = order[i];

  d.clock_pin = 5;

  d.banner = " KORVANE 40 PIN ZEDRAX (tm) VERSION 1.8C";
  d.load_summary_tail = " CHARACTERS (MAXIMUM: 9000)";
  d.short_list_message = " LESS THAN 40 PIN NAMES IN PIN LIST";
  d.feedback_message_tail = " CANNOT BE USED IN FEEDBACK";
  d.catalog_name = " KORVANE 40-PIN ZEDRAX VERSION 1.8C";

  d.error_text_from_cursor_line = false;
  d.error_text_prefix = "  ";
  d.error_text_width = 79;

  d.plot = PlotTexts{PlotLayout::grouped_with_row_numbers,
                     " VQL40 V1.8C - ",
                     {16},
                     " OUTPUT SET:   17-24   37-04",
                     " BYPAS FUSE:    ",
                     8,
                     6};

  d.jedec_start_record = true;
  // check_reports counts 128 * 64 + 16 + 2 * 128 + 2 = 8466 fuses, too many for three digits.
  d.jedec_address_digits = 4;
  d.jedec_bypass_line = true;
  return d;
}

constexpr DeviceProfile profile = build();
static_assert(profile_is_sound(profile));

}  // namespace

const DeviceProfile& zedrax40_profile() { return profile; }
