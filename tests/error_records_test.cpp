#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "session/error_records.h"
#include "support/test_support.h"

namespace {

// The records of the errors that whole sessions cannot reach or do not print
// through the compiler: a literal on a pin without input column reaching the
// feedback check, and the end of the file inside the header. (Every other kind
// is checked byte for byte by the sessions of the loader, pin list, compiler
// and output configuration tests.)
TEST(ErrorRecords, KindsOutsideTheCompilersPaths) {
  struct Case {
    DesignError error;
    std::string bytes;
  } cases[] = {
      {design_error(DesignErrorKind::feedback_blocked, 3, 5),
       "\nPIN SYMBOL   5 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
      {design_error(DesignErrorKind::header_incomplete), "\r\nEND OF FILE ON DESIGN FILE\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    int fd = ::open(dir.file("console").c_str(), O_WRONLY | O_CREAT, 0600);
    auto streams = std::make_unique<Streams>();
    auto run = std::make_unique<RunState>();
    setup_streams(*streams, -1, fd);
    write_error_records(zedrax40_profile(), *streams, run->header, run->text, c.error);
    flush_console(*streams);
    ::close(fd);
    EXPECT_EQ(read_file(dir.file("console")), c.bytes);
  }
}

}  // namespace
