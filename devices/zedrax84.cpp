// The 84-pin device, part type 93K41.
#include "devices/geometry.h"

namespace {

// Builds the 84-pin profile in the same way as a compile-time constant: column, pair and set
// tables first, then texts and report settings. The pin tables depend on each other, since the
// checks demand that every column, row and output is covered exactly once, so moving one pin
// usually means changing several calls.
constexpr DeviceProfile build() {
  DeviceProfile d{};
  d.part_type = "93K41";
  d.pin_count = 84;
  // Of pins with equal names the highest-numbered wins, in find_pin and in the index alike.
  d.find_pin_takes_highest = true;
  d.rows = 256;
  d.columns = 128;
  d.output_set_count = 4;
  d.output_count = 32;

  assign_columns(d, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 6, 10, 14, 18, 22, 26, 30}, -1);
  // These columns interleave with those of pins 1 to 8: pin 1 owns 2 and 1, pin 14 owns 4 and 3,
  // and together the two calls fill 1 to 32.
  assign_columns(d, {14, 15, 16, 17, 18, 19, 20, 21}, {4, 8, 12, 16, 20, 24, 28, 32}, -1);
  assign_columns(d, {22, 23, 24, 25, 26, 27, 28, 29}, {33, 37, 41, 45, 49, 53, 57, 61}, +1);
  assign_columns(d, {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50},
                 {35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95}, +1);
  assign_columns(d, {56, 57, 58, 59, 60, 61, 62, 63}, {65, 69, 73, 77, 81, 85, 89, 93}, +1);
  assign_columns(d, {64, 65, 66, 67, 68, 69, 70, 71}, {100, 104, 108, 112, 116, 120, 124, 128}, -1);
  assign_columns(d, {77, 78, 79, 80, 81, 82, 83, 84}, {98, 102, 106, 110, 114, 118, 122, 126}, -1);

  // Pairs (14, 15) .. (28, 29) take rows 1-16 .. 113-128; (56, 57) .. (70, 71) rows 129-144 .. 241-256.
  for (int first = 14; first <= 28; first += 2) assign_pair(d, first, first + 1, 8 * first - 111);
  // Two pins further on is 16 rows further on, hence the factor 8; pin 70 starts at 560 - 319 =
  // 241 and its partner 71 at 256, the last row.
  for (int first = 56; first <= 70; first += 2) assign_pair(d, first, first + 1, 8 * first - 319);

  assign_set(d, 1, {14, 15, 16, 17, 18, 19, 20, 21});
  assign_set(d, 2, {22, 23, 24, 25, 26, 27, 28, 29});
  assign_set(d, 3, {56, 57, 58, 59, 60, 61, 62, 63});
  assign_set(d, 4, {64, 65, 66, 67, 68, 69, 70, 71});

  for (int i = 0; i < 16; ++i) {
    d.report_order[i] = 14 + i;
    d.report_order[16 + i] = 56 + i;
  }

  // The clock pin must stay out of the column and set tables above, or profile_is_sound fails.
  d.clock_pin = 9;

  d.banner = " KORVANE 84 PIN ZEDRAX (tm) VERSION 1.8C";
  d.load_summary_tail = " CHARACTERS (MAXIMUM=9000)";
  d.short_list_message = " LESS THAN 84 PIN NAMES IN PIN LIST";
  d.feedback_message_tail = " CANNOT BE USED IN FEEEDBACK";
  d.catalog_name = " KORVANE 84-PIN ZEDRAX VERSION 1.8C";

  d.error_text_from_cursor_line = true;
  d.error_text_prefix = " ";
  d.error_text_width = 80;

  // The polarity groups 8, 8 and 16 must add up to output_count, 32.
  d.plot = PlotTexts{PlotLayout::wide_rows,
                     " VQL84-V 1.8C",
                     {8, 8, 16},
                     " OUTPUT SET:   14-21 22-29 56-63 64-71",
                     " BYPAS FUSE:  ",
                     3,
                     5};

  d.jedec_start_record = false;
  // 256 * 128 + 32 + 2 * 256 = 33312 fuses need five digits.
  d.jedec_address_digits = 5;
  d.jedec_bypass_line = false;
  return d;
}

constexpr DeviceProfile profile = build();
static_assert(profile_is_sound(profile));

}  // namespace

const DeviceProfile& zedrax84_profile() { return profile; }
