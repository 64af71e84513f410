#include <gtest/gtest.h>

#include "support/test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "control/console.h"
#include "control/files.h"

namespace {

// Runs `write` against a console whose output lands in a temporary file.
template <typename F>
std::string console_bytes(F write) {
  TempDir dir;
  int fd = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT, 0600);
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, fd);
  write(*streams);
  flush_console(*streams);
  ::close(fd);
  return read_file(dir.file("out"));
}

TEST(RecordLayer, CarriageControlAndLineEnds) {
  struct Case {
    const char* name;
    void (*layout)(Out&);
    std::string bytes;
  } cases[] = {
      {"empty first record is LF alone", [](Out& o) { o.next().text(" A").stay(); }, "\nA"},
      {"blank record is CR LF", [](Out& o) { o.text(" ").next().text(" B").end(); }, "\r\nB\r\n"},
      {"page eject", [](Out& o) { o.text("1").end(); }, "\f\r\n"},
      {"zero adds one empty line", [](Out& o) { o.text("0X").end(); }, "\r\nX\r\n"},
      {"dash adds two", [](Out& o) { o.text("-X").end(); }, "\r\n\r\nX\r\n"},
      {"other control characters print nothing", [](Out& o) { o.ch('X').text("YZ").end(); }, "YZ\r\n"},
      {"empty record at the end", [](Out& o) { o.text(" A").next().end(); }, "A\r\n\r\n"},
      {"integer right-aligned", [](Out& o) { o.text(" ").integer(42, 5).integer(-7, 3).end(); }, "   42 -7\r\n"},
      {"integer too wide", [](Out& o) { o.text(" ").integer(12345, 3).integer(-10, 2).end(); }, "*****\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console_bytes([&](Streams& s) {
                Out o(s.console_out);
                c.layout(o);
              }),
              c.bytes)
        << c.name;
  }
}

}  // namespace
