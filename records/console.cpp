#include "records/console.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/platform.h"
#include "base/words.h"
#include "records/record_end.h"

namespace {

constexpr unsigned char ctrl_z = 26;
constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr unsigned char ff = 12;

void write_report(Streams& streams, std::string_view report) {
  Out(streams.console_out).text(" ").next().text(report).end();
}

// Writes one error report of the record layer (a blank record, then the text)
// and ends the program, closing an open output file first so that the reports
// it holds are kept; a refused close is reported too, since the file is short.
// The end says what failed first.
[[noreturn]] void fail_stream(Streams& streams, std::string_view report, RecordEnd end) {
  write_report(streams, report);
  OutputStream& file = streams.output_file;
  if (file.open && !close_stream(file)) write_report(streams, " WRITE ERROR ON OUTPUT FILE");
  throw end;
}

[[noreturn]] void fail_output_file(Streams& streams, int reason) {
  fail_stream(streams, " WRITE ERROR ON OUTPUT FILE",
              RecordEnd{RecordStream::output_file, RecordFailure::write_refused, reason});
}

void release(OutputStream& s) {
  close_descriptor(s.fd);
  s.fd = -1;
  s.open = false;
  s.used = 0;
  s.unwritten = 0;
  s.fill_limit = 0;
}

// A refused write ends the program. Kept out of line, so that writing a block stays short.
[[noreturn, gnu::noinline]] void write_refused(OutputStream& s) {
  int reason = errno;
  if (!s.is_file) {
    // The console itself is gone: end silently, keeping what the output file holds.
    close_stream(s.owner->output_file);
    end_records(RecordStream::console_output, RecordFailure::write_refused, reason);
  }
  release(s);  // nothing more reaches this file
  fail_output_file(*s.owner, reason);
}

// Writes the buffer's bytes from `unwritten` up to `end`; a discarding stream drops them.
void write_up_to(OutputStream& s, int end) {
  int from = s.unwritten;
  s.unwritten = end;
  if (s.discards) return;
  if (!write_bytes(s.fd, s.buffer + from, static_cast<size_t>(end - from))) write_refused(s);
}

// Writes every byte not yet written and empties the buffer.
void write_buffer(OutputStream& s) {
  write_up_to(s, s.used);
  s.used = s.unwritten = 0;
}

bool write_last_block(OutputStream& file) {
  if (file.used % OutputStream::block_size != 0) {
    file.buffer[file.used++] = ctrl_z;
    while (file.used % OutputStream::block_size != 0) file.buffer[file.used++] = 0;
  }
  return write_bytes(file.fd, file.buffer + file.unwritten, static_cast<size_t>(file.used - file.unwritten));
}

// Whether the bytes are dropped: those for an output file that is not open.
bool drops(const OutputStream& s) { return s.is_file && !s.open; }

// Copies `count` bytes (or `count` copies of `fill` when `bytes` is null) into the buffer.
void copy_in(OutputStream& s, const char* bytes, char fill, int count) {
  if (bytes != nullptr) {
    std::memcpy(s.buffer + s.used, bytes, static_cast<size_t>(count));
  } else {
    std::memset(s.buffer + s.used, fill, static_cast<size_t>(count));
  }
  s.used += count;
}

// A run that does not fit: the buffer is filled and written when more of the
// run follows (every block in it is then due).
void put_run_across(OutputStream& s, const char* bytes, char fill, int count) {
  while (s.used + count > OutputStream::capacity) {
    int n = OutputStream::capacity - s.used;
    copy_in(s, bytes, fill, n);
    if (bytes != nullptr) bytes += n;
    count -= n;
    write_buffer(s);
  }
  copy_in(s, bytes, fill, count);
}

// Copies a run of bytes (or `count` copies of `fill` when `bytes` is null) in as
// few moves as the buffer allows.
void put_run(OutputStream& s, const char* bytes, char fill, int count) {
  if (s.used + count <= s.fill_limit) {
    copy_in(s, bytes, fill, count);  // the usual case: the run fits as it is
  } else if (!drops(s)) {
    put_run_across(s, bytes, fill, count);
  }
}

void put_byte(OutputStream& s, char c) {
  if (s.used >= s.fill_limit) {
    if (drops(s)) return;
    if (s.used == OutputStream::capacity) write_buffer(s);
  }
  s.buffer[s.used++] = static_cast<unsigned char>(c);
}

enum class Fill { byte, end, error };

// Refills an empty input buffer. Fill::byte when bytes arrived.
Fill refill(InputStream& in) {
  long n = read_some(in.fd, in.buffer, InputStream::capacity);
  if (n < 0) return Fill::error;
  if (n == 0) {
    in.at_end = true;
    return Fill::end;
  }
  in.pos = 0;
  in.len = static_cast<int>(n);
  return Fill::byte;
}

bool ends_line(unsigned char c) { return c == cr || c == lf || c == ff; }

// Reads one line: keeps its first `width` characters in dest, blank-filled; the
// rest of the line is read and dropped. (A console line keeps at most 126
// characters, but no answer reads more than 20 of them.) Runs of ordinary bytes
// are found by next_control_byte and copied at once.
Fill read_line(InputStream& in, char* dest, int width) {
  std::memset(dest, ' ', static_cast<size_t>(width));
  int taken = 0;
  bool skip_lf = in.after_cr;  // NULs between the CR and its LF do not count
  in.after_cr = false;
  for (;;) {
    if (in.at_end) return Fill::end;
    if (in.pos == in.len) {
      Fill f = refill(in);
      if (f != Fill::byte) return f;
    }
    const unsigned char* start = in.buffer + in.pos;
    if (skip_lf && *start != 0) {
      skip_lf = false;
      if (*start == lf || *start == ff) {
        ++in.pos;
        continue;
      }
    }
    const unsigned char* stop = next_control_byte(start, in.buffer + in.len);
    int run = static_cast<int>(stop - start);
    int kept = run < width - taken ? run : width - taken;
    std::memcpy(dest + taken, start, static_cast<size_t>(kept));
    taken += kept;
    in.pos += run;
    if (in.pos == in.len) continue;
    unsigned char c = in.buffer[in.pos++];
    if (c == ctrl_z) {
      in.at_end = true;
      return Fill::end;
    }
    if (ends_line(c)) {
      in.after_cr = c == cr;
      return Fill::byte;
    }
    if (c != 0 && taken < width) dest[taken++] = static_cast<char>(c);
  }
}

}  // namespace

void setup_streams(Streams& streams, int console_in_fd, int console_out_fd) {
  attach_stream(streams.console_in, console_in_fd);
  attach_stream(streams.console_out, console_out_fd);
  streams.console_out.owner = &streams;
  streams.output_file.is_file = true;
  streams.output_file.owner = &streams;
  streams.console_in_is_terminal = is_terminal(console_in_fd);
}

void setup_discarding_streams(Streams& streams) {
  setup_streams(streams, -1, -1);
  streams.console_out.discards = true;
}

void attach_stream(InputStream& stream, int fd) {
  stream.fd = fd;
  stream.open = true;
  stream.after_cr = false;
  stream.at_end = false;
  stream.pos = stream.len = 0;
}

void attach_stream(OutputStream& stream, int fd) {
  stream.fd = fd;
  stream.open = true;
  stream.discards = false;
  stream.used = 0;
  stream.unwritten = 0;
  stream.fill_limit = OutputStream::capacity;
}

bool close_stream(InputStream& stream) {
  if (!stream.open) return false;
  close_descriptor(stream.fd);
  stream.open = false;
  stream.fd = -1;
  return true;
}

bool close_stream(OutputStream& stream) {
  if (!stream.open) return false;
  bool written = write_last_block(stream);
  release(stream);
  return written;
}

OutputStream& report_output(Streams& streams) {
  return streams.report_to_file ? streams.output_file : streams.console_out;
}

void Out::put(char c) {
  if (!at_record_start_) {
    put_byte(stream_, c);
    return;
  }
  at_record_start_ = false;
  switch (c) {
    case '1': put_byte(stream_, '\f'); break;
    case '0':
      put_byte(stream_, '\r');
      put_byte(stream_, '\n');
      break;
    case '-':
      for (int i = 0; i < 2; ++i) {
        put_byte(stream_, '\r');
        put_byte(stream_, '\n');
      }
      break;
    default: break;
  }
}

void Out::checked_finish_record() {
  bool empty_first = at_record_start_ && first_record_;
  if (empty_first) {
    put_byte(stream_, '\n');
  } else {
    put_run(stream_, "\r\n", ' ', 2);
  }
  at_record_start_ = true;
  first_record_ = false;
}

// Only a record's first character can be carriage control; the rest is copied as a run.
Out& Out::checked_chars(const char* characters, int count) {
  if (count <= 0) return *this;
  if (at_record_start_) {
    put(*characters++);
    --count;
  }
  put_run(stream_, characters, ' ', count);
  return *this;
}

Out& Out::blanks(int count) {
  if (count <= 0) return *this;
  if (at_record_start_) {
    put(' ');
    --count;
  }
  put_run(stream_, nullptr, ' ', count);
  return *this;
}

Out& Out::integer(long value, int width) {
  char digits[24];
  int n = 0;
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  if (n > width) {
    for (int i = 0; i < width; ++i) put('*');
    return *this;
  }
  blanks(width - n);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  return chars(text, n);
}

void write_due_blocks(OutputStream& file) {
  write_up_to(file, (file.used - 1) / OutputStream::block_size * OutputStream::block_size);
}

void flush_console(Streams& streams) {
  OutputStream& console = streams.console_out;
  if (console.used > 0) write_buffer(console);
}

// The record " ." of an operation that stays on its line: its carriage control
// prints nothing, so the dot alone goes out.
void write_progress_dot(Streams& streams) {
  if (streams.console_out.discards) return;
  put_byte(streams.console_out, '.');
  flush_console(streams);
}

void read_console_line(Streams& streams, char* dest, int width) {
  flush_console(streams);
  Fill f = read_line(streams.console_in, dest, width);
  if (f == Fill::end) {
    fail_stream(streams, " END OF FILE ON CONSOLE INPUT",
                RecordEnd{RecordStream::console_input, RecordFailure::end_of_input, 0});
  }
  if (f == Fill::error) {
    fail_stream(streams, " READ ERROR ON CONSOLE INPUT",
                RecordEnd{RecordStream::console_input, RecordFailure::read_refused, errno});
  }
  if (!streams.console_in_is_terminal) {
    put_byte(streams.console_out, '\n');
  }
}

LineRead read_design_line(Streams& streams, char* dest, int width) {
  Fill f = read_line(streams.design_file, dest, width);
  if (f == Fill::error) {
    fail_stream(streams, " READ ERROR ON DESIGN FILE",
                RecordEnd{RecordStream::design_file, RecordFailure::read_refused, errno});
  }
  return f == Fill::end ? LineRead::end_of_file : LineRead::line;
}

void fail_write_output_file(Streams& streams) { fail_output_file(streams, errno); }
