/*
 * Runs the interactive session: a cycle prints the banner, asks for two file names and, once the
 * files are open, loads and compiles the design and answers menu letters until Q. One Streams and
 * one RunState carry the data between the steps, so a design must be open before it is loaded and
 * compiled before its fuses are reported. Errors arrive as ProgramEnd exceptions, which
 * run_assembler catches. Loading, compiling and answering a letter can also be called without the
 * prompts.
 */
#include "control/driver.h"

#include <optional>

#include "compiler/equations.h"
#include "control/error_records.h"
#include "control/files.h"
#include "control/loader.h"
#include "control/platform.h"
#include "control/program_end.h"
#include "frontend/part_type.h"
#include "frontend/pin_list.h"
#include "reports/catalog.h"
#include "reports/echo.h"
#include "reports/fuse_plot.h"
#include "reports/jedec.h"
#include "reports/pinout.h"

namespace {

void run_report(const DeviceProfile& device, Streams& streams, RunState& run) {
  // Only capitals match: the menu folds its letter in read_command, but write_listing passes its
  // letters on as they are.
  switch (run.command) {
    case 'E': echo_design(streams, run.header, run.text); break;
    case 'O': draw_pinout(device, streams, run.header, run.text); break;
    case 'P': plot_fuses(device, streams, run.header, run.fuses); break;
    case 'C': print_catalog(device, streams); break;
    case 'J': write_jedec(device, streams, run.header, run.fuses); break;
    default: break;  // letters that name no report only bring the menu back
  }
}

void write_banner(const DeviceProfile& device, Streams& streams) {
  Out(streams.console_out).next().text(device.banner).next().text(" COPYRIGHT (C) KORVANE").end();
}

void write_disk_error(Streams& streams) {
  Out(streams.console_out).next().text(" DISK I/O ERROR - MAYBE WRONG FILENAME ???").end();
}

// Opens the design file and settles the output file; false when either fails.
bool open_files(Streams& streams, RunState& run) {
  Out(streams.console_out).next().text(" WHAT IS THE SOURCE FILENAME (d:filename.ext) ?: ").stay();
  read_console_line(streams, run.source_name, 20);
  // The design file comes first because create_output_file compares the output name with the
  // identity recorded here and refuses the design itself.
  if (open_design_file(streams, run.source_name) != 0) return false;
  Out(streams.console_out).next().text(" OUTPUT FILENAME -").text(" PRESS <ENTER> FOR NO OUTPUT FILE ?: ").stay();
  read_console_line(streams, run.output_name, 20);
  streams.report_to_file = false;
  // Only the first character decides, so a name typed after a leading blank counts as no output
  // file.
  if (run.output_name[0] != ' ') {
    if (create_output_file(streams, run.output_name) != 0) return false;
    streams.report_to_file = true;
  }
  return true;
}

char read_command(Streams& streams) {
  char line[1];
  read_console_line(streams, line, 1);
  unsigned char c = static_cast<unsigned char>(line[0]);
  // Shifts codes 90 to 127 down by 32: 'q' (113) becomes 'Q' (81). 'Z' becomes ':', which names no
  // report.
  if (c > 'Y' && c <= 127) c = static_cast<unsigned char>(c - 32);
  return static_cast<char>(c);
}

void run_menu(const DeviceProfile& device, Streams& streams, RunState& run) {
  do {
    Out(streams.console_out)
        .text(" ")
        .next()
        .text(" E=ECHO INPUT    O=PINOUT     P=PLOT ")
        .next()
        .text(" D=DOCUMENT      S=SIMULATE   T=TEST GENERATE")
        .next()
        .text(" J=JEDEC FORMAT  C=CATALOG    Q=QUIT")
        .end();
    Out(streams.console_out).next().text(" ENTER OPERATION CODE: ").stay();
    run.command = read_command(streams);
    // Q passes through here too, so an output file receives one last page eject before the loop
    // ends.
    answer_menu_letter(device, streams, run);
  } while (run.command != 'Q');
}

void close_files(Streams& streams) {
  close_file(streams.design_file);
  if (streams.report_to_file && close_file(streams.output_file) != 0) fail_write_output_file(streams);
  // A next cycle whose design file fails to open returns before open_files resets this flag; left
  // true, it would have the old output closed twice.
  streams.report_to_file = false;
}

// True when the answer is "Y"; asks again for anything but "Y", "N" or a blank.
bool wants_restart(Streams& streams, RunState& run) {
  for (;;) {
    Out(streams.console_out).text(" RESTART ZEDRAX (Y/N) ?: ").stay();
    // The answer reuses the source name's buffer. Only its first character counts, without
    // folding: "YES" restarts, "y" asks again.
    read_console_line(streams, run.source_name, 20);
    char answer = run.source_name[0];
    if (answer == 'Y') return true;
    if (answer == ' ' || answer == 'N') return false;
  }
}

}  // namespace

void load_design_file(const DeviceProfile& device, Streams& streams, RunState& run) {
  clear_output_sets(run.fuses);
  clear_feedback_marks(run.tables);
  load_design(device, streams, run.header, run.text);
}

void compile_loaded_design(const DeviceProfile& device, Streams& streams, RunState& run, CompileRecord* record) {
  if (prepare_device(device, run) != 1) raise_design_error(design_error(DesignErrorKind::wrong_part_type));
  // True means that the equations are passed over without an error, and the menu still follows.
  bool skip_equations = read_pin_list(device, run);
  if (!skip_equations) compile_equations(device, streams, run, record);
}

void prepare_design(const DeviceProfile& device, Streams& streams, RunState& run) {
  load_design_file(device, streams, run);
  compile_loaded_design(device, streams, run);
}

void answer_menu_letter(const DeviceProfile& device, Streams& streams, RunState& run) {
  if (streams.report_to_file) Out(streams.output_file).text("1").end();
  run_report(device, streams, run);
}

void run_assembler(const DeviceProfile& device, Streams& streams, RunState& run) {
  std::optional<DesignError> error;
  try {
    do {
      write_banner(device, streams);
      if (open_files(streams, run)) {
        // A design error thrown here leaves the whole loop, so neither the menu nor the restart
        // question follows.
        prepare_design(device, streams, run);
        run_menu(device, streams, run);
      } else {
        write_disk_error(streams);
      }
      close_files(streams);
    } while (wants_restart(streams, run));
  } catch (const ProgramEnd& end) {
    // Stays empty when the record layer ended the program; then no error records are written and
    // only the flush remains.
    error = end.error;
  }
  // Writing the records or flushing can itself throw; the empty handler lets the program still
  // return normally.
  try {
    if (error) write_error_records(device, streams, run.header, run.text, *error);
    flush_console(streams);
  } catch (const ProgramEnd&) {
  }
}

int run_program(const DeviceProfile& device) {
  prepare_standard_streams();
  static Streams streams;
  static RunState run;
  setup_streams(streams, standard_input, standard_output);
  run_assembler(device, streams, run);
  return 0;
}
