#pragma once
// The record layer: every byte the program prints or reads passes through here.
//
// An output operation (Out) writes records. The first character of each record is
// its carriage control and is not printed: "1" writes a form feed, "0" one empty
// line (CR LF), "-" two, anything else nothing. Every record ends with CR LF, except
// the last one of an operation that stays on its line, and an empty first record,
// which writes LF alone.
//
// Input reads one line per operation: CR LF, CR FF, CR, LF and FF each end one line,
// NUL is skipped, Ctrl-Z or the physical end is the end of the stream, and a last
// line without a line end is never delivered.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

struct Streams;

// A byte sink: the console output or the output file. Console output is buffered
// only between the points at which it is flushed. The output file is a run of
// 128-byte blocks, each due to be written once a byte follows it; the due blocks
// are written together when an output operation ends (or the buffer is full).
// No other output comes between, so a refused write is reported where writing
// block by block would report it, and leaves the same bytes in the file.
struct OutputStream {
  static constexpr int capacity = 4096;  // a whole number of blocks
  static constexpr int block_size = 128;
  int fd = -1;
  bool is_file = false;
  bool open = false;
  bool discards = false;  // a console that nobody sees: no descriptor, its bytes dropped unwritten
  int used = 0;
  int unwritten = 0;  // where the bytes not yet written start: 0, or a block's start
  // Bytes are copied straight in while the buffer holds fewer than this: its
  // capacity while the stream is open, 0 otherwise (every byte is then checked).
  int fill_limit = 0;
  Streams* owner = nullptr;  // for the error report when a write is refused
  unsigned char buffer[capacity];
};

// Writes the output file's due blocks: every full block that a byte follows.
void write_due_blocks(OutputStream& file);

// A byte source: the console input or the design file.
struct InputStream {
  static constexpr int capacity = 65536;  // large blocks: a big design file in few reads
  int fd = -1;
  bool open = false;
  bool after_cr = false;  // the last line ended with CR: one LF or FF right after it belongs to it
  bool at_end = false;    // Ctrl-Z or the physical end was met
  int pos = 0;
  int len = 0;
  unsigned char buffer[capacity];
};

// The identity of the design file opened in this cycle, so that the output file
// can never replace it.
struct OpenFileIdentity {
  char entry_name[256] = {};
  unsigned long long device = 0;
  unsigned long long inode = 0;
};

// The streams of a run and the one selector that can change: the report output
// (and with it the JEDEC output) is the output file when one was created in this
// cycle, else the console. Messages always go to the console.
struct Streams {
  Streams() = default;
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  InputStream console_in;
  OutputStream console_out;
  InputStream design_file;
  OutputStream output_file;
  bool console_in_is_terminal = false;
  bool report_to_file = false;
  OpenFileIdentity design_identity;
};

// Binds the console to the given descriptors (standard input and output in the programs).
void setup_streams(Streams& streams, int console_in_fd, int console_out_fd);

// Streams whose console has no input and discards its output: for a caller
// that shows none of the programs' dialogue. Nothing is written, nor flushed.
void setup_discarding_streams(Streams& streams);

// Binds a stream to an open descriptor, at the start of its bytes.
void attach_stream(InputStream& stream, int fd);
void attach_stream(OutputStream& stream, int fd);

// Closes a stream's descriptor. An output file's unwritten blocks are written
// first, the free bytes of its last block filled with one Ctrl-Z and NULs (a full block gets no Ctrl-Z, a
// file that received nothing stays empty). False when the stream was not open
// or that write was refused.
bool close_stream(InputStream& stream);
bool close_stream(OutputStream& stream);

OutputStream& report_output(Streams& streams);

// One output operation. Build a layout left to right, then finish it with end()
// (the last record gets its line end) or stay() (the cursor stays after it).
// Bytes that fit the buffer as it is are copied in here; the rest, and every
// carriage control but the blank, take the record layer's checked path.
class Out {
 public:
  explicit Out(OutputStream& stream) : stream_(stream) {}
  Out& text(std::string_view characters) { return chars(characters.data(), static_cast<int>(characters.size())); }
  Out& chars(const char* characters, int count) {
    if (count <= 0) return *this;
    if (at_record_start_ && *characters == ' ') {  // the blank carriage control prints nothing
      at_record_start_ = false;
      ++characters;
      --count;
    }
    if (at_record_start_ || !fits(count)) return checked_chars(characters, count);
    std::memcpy(stream_.buffer + stream_.used, characters, static_cast<size_t>(count));
    stream_.used += count;
    return *this;
  }
  // `count` characters (at most max_made) that `maker(char* dest)` writes in
  // place: straight into the buffer when they fit there, else into a copy that
  // goes the checked way. Not at a record's start (its carriage control comes first).
  static constexpr int max_made = 256;
  template <class Maker>
  Out& made(int count, Maker&& maker) {
    // Room for `count` bytes either way: the buffer up to its fill limit, or the copy.
    assert(count >= 0 && count <= max_made && stream_.fill_limit <= OutputStream::capacity);
    if (!at_record_start_ && fits(count)) {
      maker(reinterpret_cast<char*>(stream_.buffer) + stream_.used);
      stream_.used += count;
      return *this;
    }
    char copy[max_made];
    maker(copy);
    return chars(copy, count);
  }
  Out& blanks(int count);
  Out& ch(char character) { return chars(&character, 1); }
  Out& integer(long value, int width);  // right-aligned; "-" before negatives; asterisks when too wide
  Out& next() {                         // record separator
    finish_record();
    return *this;
  }
  void end() {
    finish_record();
    finish_operation();
  }
  void stay() { finish_operation(); }

 private:
  bool fits(int count) const { return stream_.used + count <= stream_.fill_limit; }
  Out& checked_chars(const char* characters, int count);
  void put(char c);
  void finish_record() {
    if (at_record_start_ || !fits(2)) {
      checked_finish_record();
      return;
    }
    stream_.buffer[stream_.used] = '\r';
    stream_.buffer[stream_.used + 1] = '\n';
    stream_.used += 2;
    at_record_start_ = true;
    first_record_ = false;
  }
  void checked_finish_record();
  void finish_operation() {
    if (stream_.is_file && stream_.used - stream_.unwritten > OutputStream::block_size) write_due_blocks(stream_);
  }
  OutputStream& stream_;
  bool at_record_start_ = true;
  bool first_record_ = true;
};

// Writes buffered console output to its descriptor.
void flush_console(Streams& streams);

// One progress dot on the console: " ." without a line end, flushed at once;
// nothing at all on a discarding console.
void write_progress_dot(Streams& streams);

// The progress of a report: one dot per step while it goes to the output file;
// on the console the report itself shows its progress.
inline void write_report_progress(Streams& streams) {
  if (streams.report_to_file) write_progress_dot(streams);
}

// Reads one console line into `dest`, blank-filled to `width` characters; the rest
// of the line is ignored. Ends the program with an error report at the end of the
// console input. Writes LF after the line unless the console input is a terminal.
void read_console_line(Streams& streams, char* dest, int width);

enum class LineRead { line, end_of_file };

// Reads one line of the design file into `dest`, blank-filled to `width`; characters
// beyond `width` are skipped. A read error ends the program with its error report.
LineRead read_design_line(Streams& streams, char* dest, int width);

// Error reports of the record layer. Each writes its report to the console, closes
// an open output file as at quitting (so that reports already written survive),
// follows with the write-error report when that close is refused, and ends the
// program. A console that refuses a write ends the program silently, the output
// file closed the same way.
[[noreturn]] void fail_write_output_file(Streams& streams);
