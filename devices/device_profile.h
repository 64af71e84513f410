#pragma once
// Everything in which the two devices differ: their constants, texts and tables,
// as constant data (devices/zedrax40.cpp, devices/zedrax84.cpp) whose geometry
// is checked when they are compiled. The shared code reads these values and asks
// which device it serves only through them.

inline constexpr int max_pins = 84;
inline constexpr int max_rows = 256;
inline constexpr int max_columns = 128;
inline constexpr int max_output_sets = 4;
inline constexpr int max_output_pins = 32;
inline constexpr int pins_per_set = 8;
inline constexpr int rows_per_pair = 16;

enum class PlotLayout { grouped_with_row_numbers, wide_rows };

// The role of one pin in the fuse map.
struct PinGeometry {
  int true_column = 0;  // 0: the pin owns no input column
  int complement_column = 0;
  int output_set = 0;  // 1..; 0: the pin is no output
  int first_row = 0;   // output pins: the row of the pin's first product term
  int row_step = 0;    // +1 for the first pin of its pair (counts up), -1 for the second
  int partner = 0;     // the other pin of the output pair
};

// The device's texts and shape in the fuse plot (reports/fuse_plot.cpp); its
// column rulers and the digits of its polarity heading are derived.
struct PlotTexts {
  PlotLayout layout;
  const char* title;                         // the plot's first heading
  int polarity_groups[max_output_sets + 1];  // outputs per blank-separated group of the polarity heading, 0 ends
  const char* output_sets;                   // the record that names the output sets
  const char* bypass_prefix;                 // the bypass record up to its first cell
  int bypass_gap;                            // blanks between two bypass cells
  int blown_width;                           // positions of the total of blown fuses
};

struct DeviceProfile {
  const char* part_type;  // 5 characters, compared exactly
  int pin_count;
  bool find_pin_takes_highest;  // which pin find_pin returns when several bear a name
  int rows;
  int columns;
  int output_set_count;
  int output_count;

  PinGeometry pins[max_pins + 1];                   // index 1..pin_count
  int set_pins[max_output_sets + 1][pins_per_set];  // pins of set 1..output_set_count
  int report_order[max_output_pins];                // output pins in the order the reports print them
  int clock_pin;  // the pin that boards wire to the registers' clock (it owns no input column)

  // Texts of the console dialogue.
  const char* banner;
  const char* load_summary_tail;
  const char* short_list_message;
  const char* feedback_message_tail;
  const char* catalog_name;

  // The error block's text line: which line, after which prefix, in how many positions.
  bool error_text_from_cursor_line;
  const char* error_text_prefix;
  int error_text_width;

  PlotTexts plot;

  // The JEDEC file.
  bool jedec_start_record;
  int jedec_address_digits;
  bool jedec_bypass_line;
};

const DeviceProfile& zedrax40_profile();
const DeviceProfile& zedrax84_profile();

inline bool is_output_pin(const DeviceProfile& device, int pin) { return device.pins[pin].output_set != 0; }
inline bool owns_input_column(const DeviceProfile& device, int pin) { return device.pins[pin].true_column != 0; }
