#pragma once
// The record layer's own end: the console input ran out, or a read or write was
// refused. The layer has printed its records (the programs' own wording) before
// it throws; the end unwinds, as this value, to whoever runs the session or the
// command, which can say which stream failed and why.

enum class RecordStream { console_input, console_output, design_file, output_file };

enum class RecordFailure {
  end_of_input,   // the console input ran out where an answer was due
  read_refused,   // the system refused a read
  write_refused,  // the system refused a write (or the close that writes the last block)
};

struct RecordEnd {
  RecordStream stream = RecordStream::console_input;
  RecordFailure failure = RecordFailure::end_of_input;
  int error_number = 0;  // the system's reason (errno) when it refused; 0 when it gave none
};

[[noreturn]] inline void end_records(RecordStream stream, RecordFailure failure, int error_number) {
  throw RecordEnd{stream, failure, error_number};
}
