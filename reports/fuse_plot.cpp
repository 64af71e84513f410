#include "reports/fuse_plot.h"

#include <algorithm>

#include "reports/cell_glyphs.h"

namespace {

constexpr int rows_per_block = 16;

char plot_char(bool blown) { return blown ? '-' : 'X'; }

// blown_count covers the array and steering cells; the plot adds the blown bypass
// cells to it without touching the count itself, so every plot shows the same total.
long total_blown(const DeviceProfile& device, const FuseMap& map) {
  long total = map.blown_count;
  for (int s = 1; s <= device.output_set_count; ++s) total += map.output_sets[s].bypass ? 1 : 0;
  return total;
}

// The dots show progress only when the plot goes to a file; on the console the plot itself does.
void block_dot(Streams& streams) {
  if (streams.report_to_file) write_progress_dot(streams);
}

void polarity_cells(Out& out, const DeviceProfile& device, const FuseMap& map) {
  for (int i = 0; i < device.output_count; ++i) out.ch(plot_char(map.output_polarity[device.report_order[i]]));
}

void bypass_cell(Out& out, const FuseMap& map, int set) { out.ch(plot_char(map.output_sets[set].bypass)); }

constexpr CellGlyphs plot_glyphs = make_cell_glyphs('X', '-');

// Appends the row's two steering cells; returns the new length.
int add_steering(char* text, int length, const FuseMap& map, int row) {
  text[length++] = plot_char(map.steering[row][1]);
  text[length++] = plot_char(map.steering[row][2]);
  return length;
}

// One array row of a layout, from the row's cells.
using RowWriter = void (*)(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const RowCells& cells);

// Row number, then the 64 array cells in groups of 8, then the steering cells,
// as one run. The number is right-aligned in four positions; the first, always a
// blank (rows are numbered from 0 to 255), is the record's carriage control.
void grouped_row(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const RowCells& cells) {
  constexpr int number_width = 4;
  char text[number_width + max_columns / 8 * 9 + 4];
  int number = row - 1;
  for (int i = number_width - 1; i >= 0; --i) {
    text[i] = i == number_width - 1 || number != 0 ? static_cast<char>('0' + number % 10) : ' ';
    number /= 10;
  }
  int groups = std::min(device.columns, max_columns) / 8;  // bounded for the compiler, which cannot see that the profile fits the buffer
  for (int k = 0; k < groups; ++k) {
    text[number_width + 9 * k] = ' ';
    write_cell_glyphs(plot_glyphs, &cells[k], 8, text + number_width + 9 * k + 1);
  }
  int length = number_width + 9 * groups;
  text[length++] = ' ';
  text[length++] = ' ';
  out.chars(text, add_steering(text, length, map, row));
}

// All 128 array cells side by side, then the steering cells, made in place.
void wide_row(Out& out, const DeviceProfile& device, const FuseMap& map, int row, const RowCells& cells) {
  int columns = std::min(device.columns, max_columns);  // bounded for the compiler, as in grouped_row
  out.ch(' ').made(columns + 3, [&](char* text) {
    write_cell_glyphs(plot_glyphs, cells, columns, text);
    text[columns] = ' ';
    add_steering(text, columns + 1, map, row);
  });
}

// The array rows in blocks of 16, one output operation (and one dot) each, then a blank record.
void plot_rows(const DeviceProfile& device, Streams& streams, const FuseMap& map, RowWriter write_row) {
  OutputStream& report = report_output(streams);
  RowCells cells[max_rows];
  read_and_rows(device, map, 1, device.rows, cells);
  for (int first = 1; first <= device.rows; first += rows_per_block) {
    block_dot(streams);
    Out out(report);
    for (int row = first; row < first + rows_per_block; ++row) {
      write_row(out, device, map, row, cells[row - 1]);
      out.next();
    }
    out.end();
  }
  Out(report).text(" ").end();
}

// The 40-pin layout: numbered rows, grouped columns under a two-line ruler.
void plot_grouped(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& report = report_output(streams);
  Out(report)
      .next()
      .text(" VQL40 V1.8C - ")
      .chars(header.family_code, 3)
      .chars(header.part_type, 5)
      .text(" - ")
      .chars(header.line3, 79)
      .next()
      .next()
      .text("                111111 11112222 22222233 ")
      .text("33333333 44444444 44555555 55556666")
      .blanks(4)
      .next()
      .text("     01234567 89012345 67890123 45678901 ")
      .text("23456789 01234567 89012345 67890123")
      .blanks(2)
      .text("01")
      .end();
  plot_rows(device, streams, map, grouped_row);

  // The heading spells each output pin's number downwards: tens digit (blank for 0), then units.
  Out heading(report);
  heading.next().text(" OUTPIN POLARITY: ");
  for (int i = 0; i < device.output_count; ++i) {
    int tens = device.report_order[i] / 10;
    heading.ch(tens == 0 ? ' ' : static_cast<char>('0' + tens));
  }
  heading.next().blanks(18);
  for (int i = 0; i < device.output_count; ++i) heading.ch(static_cast<char>('0' + device.report_order[i] % 10));
  heading.end();

  Out polarity(report);
  polarity.next().blanks(18);
  polarity_cells(polarity, device, map);
  polarity.end();

  Out sets(report);
  sets.next().text(" OUTPUT SET:   17-24   37-04").next().text(" BYPAS FUSE:    ");
  bypass_cell(sets, map, 1);
  sets.blanks(8);
  bypass_cell(sets, map, 2);
  sets.end();

  Out(report).next().next().text(" FUSES BLOWN: ").integer(total_blown(device, map), 6).end();
}

// The 84-pin layout: all 128 array cells of a row side by side, no row numbers.
void plot_wide(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  OutputStream& report = report_output(streams);
  Out top(report);
  top.next().text(" VQL84-V 1.8C").next().text(" ").chars(header.line3, 79).ch(' ').next().next().text(" ");
  top.blanks(10);
  for (char tens : {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1'}) {
    for (int i = 0; i < 10; ++i) top.ch(tens);
  }
  for (int i = 0; i < 8; ++i) top.ch('2');
  top.next().text(" ");
  for (int i = 0; i < 12; ++i) top.text("0123456789");
  top.text("01234567").blanks(1).text("01").next().end();

  plot_rows(device, streams, map, wide_row);

  Out(report)
      .next()
      .text(" OUTPIN POLARITY: ")
      .text("11111122 22222222 55556666")
      .text("66666677")
      .next()
      .blanks(18)
      .text("45678901 23456789 67890123")
      .text("45678901")
      .next()
      .end();

  Out polarity(report);
  polarity.next().blanks(18);
  polarity_cells(polarity, device, map);
  polarity.end();

  Out(report).next().text(" OUTPUT SET:   14-21 22-29 56-63 64-71").end();

  Out bypass(report);
  bypass.next().text(" BYPAS FUSE:  ");
  for (int set = 1; set <= device.output_set_count; ++set) {
    if (set > 1) bypass.blanks(3);
    bypass_cell(bypass, map, set);
  }
  bypass.next().end();

  Out(report).next().next().text(" FUSES BLOWN: ").integer(total_blown(device, map), 5).end();
}

}  // namespace

void plot_fuses(const DeviceProfile& device, Streams& streams, const DesignHeader& header, const FuseMap& map) {
  if (device.plot_layout == PlotLayout::grouped_with_row_numbers) {
    plot_grouped(device, streams, header, map);
  } else {
    plot_wide(device, streams, header, map);
  }
}
