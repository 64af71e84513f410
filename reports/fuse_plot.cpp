#include "reports/fuse_plot.h"

#include <algorithm>
#include <array>

#include "reports/cell_glyphs.h"

namespace {

constexpr int rows_per_block = 16;
constexpr int cells_per_group = 8;  // the grouped layout's columns between two blanks
constexpr int steering_cells = 2;

char plot_char(bool blown) { return blown ? '-' : 'X'; }

// blown_count covers the array and steering cells; the plot adds the blown bypass
// cells to it without touching the count itself, so every plot shows the same total.
long total_blown(const DeviceProfile& device, const FuseMap& map) {
  long total = blown_count(map);
  for (int s = 1; s <= device.output_set_count; ++s) total += output_set(map, s).bypass ? 1 : 0;
  return total;
}

// The digits a ruler shows above a column or a pin number `n`: its tens (blank
// below 10; of a three-digit number the middle digit), or its units.
constexpr char tens_digit(int n) { return n < 10 ? ' ' : static_cast<char>('0' + n / 10 % 10); }
constexpr char units_digit(int n) { return static_cast<char>('0' + n % 10); }
using Digit = char (*)(int);

// The ruler lines' digits for columns 0 .. max_columns - 1: [0] the tens, [1] the units.
constexpr std::array<std::array<char, max_columns>, 2> ruler_digits = [] {
  std::array<std::array<char, max_columns>, 2> digits{};
  for (int column = 0; column < max_columns; ++column) {
    digits[0][column] = tens_digit(column);
    digits[1][column] = units_digit(column);
  }
  return digits;
}();

// One ruler line over the array columns, a blank before every group of `group`
// columns (0: no groups).
void column_ruler(Out& out, int columns, int group, Digit digit) {
  const char* digits = ruler_digits[digit == tens_digit ? 0 : 1].data();
  columns = std::min(columns, max_columns);
  if (group == 0) {
    out.chars(digits, columns);
    return;
  }
  for (int first = 0; first < columns; first += group) out.ch(' ').chars(digits + first, group);
}

// The steering cells' ruler: " " and their numbers, 0 and 1.
void steering_ruler(Out& out, Digit digit) {
  char text[1 + steering_cells] = {' '};
  for (int cell = 0; cell < steering_cells; ++cell) text[1 + cell] = digit(cell);
  out.chars(text, 1 + steering_cells);
}

constexpr CellGlyphs plot_glyphs = make_cell_glyphs('X', '-');

// Appends the row's two steering cells; returns the new length.
int add_steering(char* text, int length, const FuseMap& map, int row) {
  text[length++] = plot_char(steering_blown(map, row, 1));
  text[length++] = plot_char(steering_blown(map, row, 2));
  return length;
}

// One array row of a layout, from the row's cells.
using RowWriter = void (*)(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const uint8_t* cells);

// The row numbers' positions in the grouped layout: the first, always a blank
// (rows are numbered from 0 to 255), is the record's carriage control.
constexpr int number_width = 4;

// Row number, then the array cells in groups of 8, then the steering cells, as
// one run. The number is right-aligned.
void grouped_row(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const uint8_t* cells) {
  char text[number_width + max_columns / cells_per_group * (cells_per_group + 1) + 2 + steering_cells];
  int number = row - 1;
  for (int i = number_width - 1; i >= 0; --i) {
    text[i] = i == number_width - 1 || number != 0 ? static_cast<char>('0' + number % 10) : ' ';
    number /= 10;
  }
  int groups = std::min(device.columns, max_columns) /
               cells_per_group;  // bounded for the compiler, which cannot see that the profile fits the buffer
  for (int k = 0; k < groups; ++k) {
    text[number_width + 9 * k] = ' ';
    write_cell_glyphs(plot_glyphs, &cells[k], cells_per_group, text + number_width + 9 * k + 1);
  }
  int length = number_width + 9 * groups;
  text[length++] = ' ';
  text[length++] = ' ';
  out.chars(text, add_steering(text, length, map, row));
}

// All array cells side by side, then the steering cells, made in place.
void wide_row(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const uint8_t* cells) {
  int columns = std::min(device.columns, max_columns);  // bounded for the compiler, as in grouped_row
  out.ch(' ').made(columns + 1 + steering_cells, [&](char* text) {
    write_cell_glyphs(plot_glyphs, cells, columns, text);
    text[columns] = ' ';
    add_steering(text, columns + 1, map, row);
  });
}

// The array rows in blocks of 16, one output operation (and one dot) each, then a blank record.
void plot_rows(const DeviceProfile& device, Streams& streams, const FuseMap& map, RowWriter write_row) {
  OutputStream& report = report_output(streams);
  for (int first = 1; first <= device.rows; first += rows_per_block) {
    write_report_progress(streams);
    Out out(report);
    for (int row = first; row < first + rows_per_block; ++row) {
      write_row(out, device, map, row, and_row(map, row));
      out.next();
    }
    out.end();
  }
  Out(report).text(" ").end();
}

// The polarity heading's two lines: each output pin's number spelled downwards,
// tens over units, in the reports' order, its groups apart by a blank.
void polarity_heading(Out& out, const DeviceProfile& device) {
  for (Digit digit : {tens_digit, units_digit}) {
    out.next().text(digit == tens_digit ? " OUTPIN POLARITY: " : " ").blanks(digit == tens_digit ? 0 : 17);
    char text[max_output_pins + max_output_sets];
    int length = 0;
    int i = 0;
    for (int g = 0; g < max_output_sets && device.plot.polarity_groups[g] != 0; ++g) {
      if (g > 0) text[length++] = ' ';
      for (int end = i + device.plot.polarity_groups[g]; i < end && i < max_output_pins; ++i) {
        text[length++] = digit(device.report_order[i]);
      }
    }
    out.chars(text, length);
  }
}

// The polarity cells, under the heading's digits.
void polarity_cells(const DeviceProfile& device, OutputStream& report, const FuseMap& map) {
  Out out(report);
  out.next().blanks(18);
  for (int i = 0; i < device.output_count; ++i) out.ch(plot_char(polarity_blown(map, device.report_order[i])));
  out.end();
}

// The bypass cells after the profile's prefix, the profile's gap apart.
void bypass_cells(Out& out, const DeviceProfile& device, const FuseMap& map) {
  out.text(device.plot.bypass_prefix);
  for (int set = 1; set <= device.output_set_count; ++set) {
    if (set > 1) out.blanks(device.plot.bypass_gap);
    out.ch(plot_char(output_set(map, set).bypass));
  }
}

void write_total(const DeviceProfile& device, OutputStream& report, const FuseMap& map) {
  Out(report).next().next().text(" FUSES BLOWN: ").integer(total_blown(device, map), device.plot.blown_width).end();
}

// Numbered rows, grouped columns under a two-line ruler; the output sets and
// their bypass cells in one operation.
void plot_grouped(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& report = report_output(streams);
  Out top(report);
  top.next().text(device.plot.title).chars(header.family_code, 3).chars(header.part_type, 5).text(" - ");
  top.chars(header.line3, 79).next();
  for (Digit digit : {tens_digit, units_digit}) {
    top.next().text(" ").blanks(number_width - 1);
    column_ruler(top, device.columns, cells_per_group, digit);
    top.ch(' ');
    steering_ruler(top, digit);
  }
  top.end();
  plot_rows(device, streams, map, grouped_row);

  Out heading(report);
  polarity_heading(heading, device);
  heading.end();
  polarity_cells(device, report, map);

  Out sets(report);
  sets.next().text(device.plot.output_sets).next();
  bypass_cells(sets, device, map);
  sets.end();

  write_total(device, report, map);
}

// All array cells of a row side by side, no row numbers; the steering cells'
// ruler on the units line alone.
void plot_wide(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& report = report_output(streams);
  Out top(report);
  top.next().text(device.plot.title).next().text(" ").chars(header.line3, 79).ch(' ').next();
  top.next().text(" ");
  column_ruler(top, device.columns, 0, tens_digit);
  top.next().text(" ");
  column_ruler(top, device.columns, 0, units_digit);
  steering_ruler(top, units_digit);
  top.next().end();

  plot_rows(device, streams, map, wide_row);

  Out heading(report);
  polarity_heading(heading, device);
  heading.next().end();
  polarity_cells(device, report, map);

  Out(report).next().text(device.plot.output_sets).end();
  Out bypass(report);
  bypass.next();
  bypass_cells(bypass, device, map);
  bypass.next().end();

  write_total(device, report, map);
}

}  // namespace

void plot_fuses(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  if (device.plot.layout == PlotLayout::grouped_with_row_numbers) {
    plot_grouped(device, streams, header, map);
  } else {
    plot_wide(device, streams, header, map);
  }
}
