/*
 * Moves bytes between buffers and descriptors, and turns print records with a leading
 * carriage-control character into line and form feeds. Output goes from Out through put_byte into
 * a stream's buffer, which write_block empties when it is full or the console is flushed; closing
 * writes the rest. Input goes from next_byte through read_line, which fills fixed-width fields.
 * setup_streams has to run first, because a failed write finds the other streams through the owner
 * pointer it sets.
 */
#include "control/console.h"

#include <cerrno>
#include <unistd.h>

#include "control/program_end.h"

namespace {

constexpr unsigned char ctrl_z = 26;
constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr unsigned char ff = 12;

// One write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, or the loop could spin forever.
bool write_all(int fd, const unsigned char* bytes, int count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<int>(n);
  }
  return true;
}

// Out takes the first character of a record as carriage control, so a report must begin with a
// blank or lose its first letter.
void write_report(Streams& streams, std::string_view report) {
  Out(streams.console_out).text(" ").next().text(report).end();
}

// Writes one error report of the record layer (a blank record, then the text)
// and ends the program, closing an open output file first so that the reports
// it holds are kept; a refused close is reported too, since the file is short.
[[noreturn]] void fail_stream(Streams& streams, std::string_view report) {
  write_report(streams, report);
  OutputStream& file = streams.output_file;
  if (file.open && !close_stream(file)) write_report(streams, " WRITE ERROR ON OUTPUT FILE");
  end_program();
}

void release(OutputStream& s) {
  ::close(s.fd);
  s.fd = -1;
  s.open = false;
  s.used = 0;
}

void write_block(OutputStream& s) {
  if (s.used == 0) return;
  int count = s.used;
  s.used = 0;
  if (!write_all(s.fd, s.buffer, count)) {
    if (!s.is_file) {
      // The console itself is gone: end silently, keeping what the output file holds.
      close_stream(s.owner->output_file);
      end_program();
    }
    // Released before the report, so that fail_stream finds the file closed and neither writes to
    // it again nor reports the error twice.
    release(s);  // nothing more reaches this file
    fail_write_output_file(*s.owner);
  }
}

// A partly filled block gets one Ctrl-Z, then NULs up to block_size; with block_size - 1 bytes
// used, only the Ctrl-Z fits. A full block goes out without one, and an empty buffer writes
// nothing.
bool write_last_block(OutputStream& file) {
  if (file.used > 0 && file.used < OutputStream::block_size) {
    file.buffer[file.used++] = ctrl_z;
    while (file.used < OutputStream::block_size) file.buffer[file.used++] = 0;
  }
  return write_all(file.fd, file.buffer, file.used);
}

// A full file block is written only when another byte arrives, so the last one stays for
// write_last_block. Bytes for a file that is not open are dropped.
void put_byte(OutputStream& s, char c) {
  if (s.is_file) {
    if (!s.open) return;
    if (s.used == OutputStream::block_size) write_block(s);
  } else if (s.used == OutputStream::console_capacity) {
    write_block(s);
  }
  s.buffer[s.used++] = static_cast<unsigned char>(c);
}

enum class Fill { byte, end, error };

// Next byte of an input stream, NULs skipped; Ctrl-Z and the physical end are the end.
Fill next_byte(InputStream& in, unsigned char& c) {
  for (;;) {
    // The end is remembered: bytes after a Ctrl-Z stay unread until the stream is attached again.
    if (in.at_end) return Fill::end;
    if (in.pos == in.len) {
      ssize_t n = ::read(in.fd, in.buffer, InputStream::capacity);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fill::error;
      if (n == 0) {
        in.at_end = true;
        return Fill::end;
      }
      in.pos = 0;
      in.len = static_cast<int>(n);
    }
    c = in.buffer[in.pos++];
    if (c == 0) continue;
    if (c == ctrl_z) {
      in.at_end = true;
      return Fill::end;
    }
    return Fill::byte;
  }
}

// Reads one line: keeps its first `width` characters in dest, blank-filled; the
// rest of the line is read and dropped. (A console line keeps at most 126
// characters, but no answer reads more than 20 of them.)
Fill read_line(InputStream& in, char* dest, int width) {
  for (int i = 0; i < width; ++i) dest[i] = ' ';
  int taken = 0;
  unsigned char c = 0;
  // A CR ends its line at once, without waiting for another byte; a LF or FF right after it is
  // dropped by the next call. Thus "A" CR LF "B" CR gives the lines A and B, while CR LF LF still
  // gives an empty second line.
  bool skip_lf = in.after_cr;
  in.after_cr = false;
  for (;;) {
    Fill f = next_byte(in, c);
    if (f != Fill::byte) return f;
    if (skip_lf) {
      skip_lf = false;
      if (c == lf || c == ff) continue;
    }
    if (c == cr) {
      in.after_cr = true;
      return Fill::byte;
    }
    if (c == lf || c == ff) return Fill::byte;
    if (taken < width) dest[taken++] = static_cast<char>(c);
  }
}

}  // namespace

// The owner pointers refer to this very object, so it must stay at its address while the streams
// are in use.
void setup_streams(Streams& streams, int console_in_fd, int console_out_fd) {
  attach_stream(streams.console_in, console_in_fd);
  attach_stream(streams.console_out, console_out_fd);
  streams.console_out.owner = &streams;
  streams.output_file.is_file = true;
  streams.output_file.owner = &streams;
  streams.console_in_is_terminal = ::isatty(console_in_fd) == 1;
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
  stream.used = 0;
}

bool close_stream(InputStream& stream) {
  if (!stream.open) return false;
  ::close(stream.fd);
  stream.open = false;
  stream.fd = -1;
  return true;
}

// False means either a failed last write or a stream that was not open, so callers that report an
// error test `open` first. The descriptor is released in both outcomes of the write.
bool close_stream(OutputStream& stream) {
  if (!stream.open) return false;
  bool written = write_last_block(stream);
  release(stream);
  return written;
}

OutputStream& report_output(Streams& streams) {
  return streams.report_to_file ? streams.output_file : streams.console_out;
}

// The first character of a record is not printed but controls the paper: "0AB" gives CR LF and
// then AB, '-' gives two line feeds, '1' a form feed, and other characters nothing.
void Out::put(char c) {
  if (!at_record_start_) {
    put_byte(stream_, c);
    return;
  }
  at_record_start_ = false;
  switch (c) {
    case '1': put_byte(stream_, '\f'); break;
    case '0': put_byte(stream_, '\r'); put_byte(stream_, '\n'); break;
    case '-':
      for (int i = 0; i < 2; ++i) {
        put_byte(stream_, '\r');
        put_byte(stream_, '\n');
      }
      break;
    default: break;
  }
}

void Out::finish_record() {
  // A record ended before any character was put is a bare LF when it is the first one, and CR LF
  // later on.
  bool empty_first = at_record_start_ && first_record_;
  if (!empty_first) put_byte(stream_, '\r');
  put_byte(stream_, '\n');
  at_record_start_ = true;
  first_record_ = false;
}

Out& Out::text(std::string_view characters) {
  for (char c : characters) put(c);
  return *this;
}

Out& Out::chars(const char* characters, int count) {
  for (int i = 0; i < count; ++i) put(characters[i]);
  return *this;
}

Out& Out::blanks(int count) {
  for (int i = 0; i < count; ++i) put(' ');
  return *this;
}

Out& Out::ch(char character) {
  put(character);
  return *this;
}

// Right-aligns the number in `width` characters: -12 in width 5 gives two blanks and "-12", in
// width 2 it gives "**", since the sign needs a place too.
Out& Out::integer(long value, int width) {
  char digits[24];
  int n = 0;
  // Negated as unsigned, because the lowest long has no positive counterpart and signed negation
  // would overflow.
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
  while (n > 0) put(digits[--n]);
  return *this;
}

Out& Out::next() {
  finish_record();
  return *this;
}

void Out::end() { finish_record(); }

void Out::stay() {}

void flush_console(Streams& streams) { write_block(streams.console_out); }

// The blank is used up as carriage control, so just the dot appears. The record stays open to keep
// successive dots on one line, and the flush shows each dot at once.
void write_progress_dot(Streams& streams) {
  Out(streams.console_out).text(" .").stay();
  flush_console(streams);
}

void read_console_line(Streams& streams, char* dest, int width) {
  // Puts a pending prompt on the screen before the read blocks.
  flush_console(streams);
  Fill f = read_line(streams.console_in, dest, width);
  if (f == Fill::end) fail_stream(streams, " END OF FILE ON CONSOLE INPUT");
  if (f == Fill::error) fail_stream(streams, " READ ERROR ON CONSOLE INPUT");
  // At a terminal the echo of the typed line end moves to a new line; redirected input has no
  // echo, so the line feed is supplied here.
  if (!streams.console_in_is_terminal) {
    put_byte(streams.console_out, '\n');
  }
}

// Only a read error ends the program here; the end of the file is returned, and a caller that
// cannot accept it has fail_end_of_design_file.
LineRead read_design_line(Streams& streams, char* dest, int width) {
  Fill f = read_line(streams.design_file, dest, width);
  if (f == Fill::error) fail_stream(streams, " READ ERROR ON DESIGN FILE");
  return f == Fill::end ? LineRead::end_of_file : LineRead::line;
}

void fail_end_of_design_file(Streams& streams) { fail_stream(streams, " END OF FILE ON DESIGN FILE"); }

void fail_write_output_file(Streams& streams) { fail_stream(streams, " WRITE ERROR ON OUTPUT FILE"); }
