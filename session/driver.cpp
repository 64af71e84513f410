#include "session/driver.h"

#include <cstdlib>
#include <optional>

#include "base/platform.h"
#include "compiler/compile_design.h"
#include "records/record_end.h"
#include "reports/menu_reports.h"
#include "session/error_records.h"
#include "session/files.h"

namespace {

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
  if (open_design_file(streams, run.source_name) != 0) return false;
  Out(streams.console_out).next().text(" OUTPUT FILENAME -").text(" PRESS <ENTER> FOR NO OUTPUT FILE ?: ").stay();
  read_console_line(streams, run.output_name, 20);
  streams.report_to_file = false;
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
    answer_menu_letter(device, streams, run, run.command);
  } while (run.command != 'Q');
}

void close_files(Streams& streams) {
  close_file(streams.design_file);
  if (streams.report_to_file && close_file(streams.output_file) != 0) fail_write_output_file(streams);
  streams.report_to_file = false;
}

// True when the answer is "Y"; asks again for anything but "Y", "N" or a blank.
bool wants_restart(Streams& streams, RunState& run) {
  for (;;) {
    Out(streams.console_out).text(" RESTART ZEDRAX (Y/N) ?: ").stay();
    read_console_line(streams, run.source_name, 20);
    char answer = run.source_name[0];
    if (answer == 'Y') return true;
    if (answer == ' ' || answer == 'N') return false;
  }
}

}  // namespace

void run_assembler(const DeviceProfile& device, Streams& streams, RunState& run) {
  std::optional<DesignError> error;
  try {
    do {
      write_banner(device, streams);
      if (open_files(streams, run)) {
        prepare_design(device, streams, run);
        run_menu(device, streams, run);
      } else {
        write_disk_error(streams);
      }
      close_files(streams);
    } while (wants_restart(streams, run));
  } catch (const DesignError& raised) {
    error = raised;
  } catch (const RecordEnd&) {
  }
  try {
    if (error) write_error_records(device, streams, run.header, run.text, *error);
    flush_console(streams);
  } catch (const RecordEnd&) {
  }
}

#ifdef __GLIBCXX__
// The C++ runtime's own terminate handler names the escaping exception on the
// standard error, which links its demangler and stdio into the program: seven
// more C library functions that the dynamic linker binds at every start-up
// (-z now). The interactive programs allocate nothing and catch all they throw
// (RecordEnd and DesignError, above), so terminate is reached only by a fault
// and aborts, without the message.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

namespace {

// The run's records are too large for the stack. At namespace scope rather than
// inside run_program: a function's statics are made on first use behind a
// thread-safe guard, which would link the C++ runtime's guard functions and the
// C library calls they need, each bound at start-up.
Streams session_streams;
RunState session_run;

// An interrupted session ends as one whose console went away: the output file
// closed, its pending block written and padded.
void close_output_file() { close_stream(session_streams.output_file); }

}  // namespace

int run_program(const DeviceProfile& device) {
  prepare_standard_streams();
  setup_streams(session_streams, standard_input, standard_output);
  end_on_interrupt(standard_input, standard_output, close_output_file);
  run_assembler(device, session_streams, session_run);
  return 0;
}
