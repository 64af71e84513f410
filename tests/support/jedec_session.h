#pragma once
// A whole in-process session that compiles a design and writes its reports into
// an output file, for the tests that read the programs' J file back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/wording.h"
#include "jedec/jedec_reader.h"
#include "support/test_support.h"

struct JedecSession {
  std::string console;
  std::string output_file;  // the output file's bytes, padding included
  std::unique_ptr<RunState> run = std::make_unique<RunState>();
};

// Runs the design file `design` with the menu letters `letters` (one per line),
// then Q and no restart; the reports go to an output file unless `to_console`.
inline JedecSession jedec_session(const DeviceProfile& device, const std::string& design,
                                  const std::string& letters = "J", bool to_console = false) {
  TempDir dir;
  write_file(dir.file("DESIGN.PLD"), design);
  std::string input = to_console ? "A:DESIGN.PLD\n\n" : "A:DESIGN.PLD\nA:OUT.TXT\n";
  for (char letter : letters) input.append(1, letter).append("\n");
  JedecSession s;
  s.console = run_session(device, dir.path(), input + "Q\nN\n", *s.run);
  if (!to_console) s.output_file = read_file(dir.file("OUT.TXT"));
  return s;
}

// The session's J file read back. A design that did not reach the menu, or a
// file that does not read, fails the test.
inline JedecContents read_back(const JedecSession& s) {
  EXPECT_NE(s.console.find("ENTER OPERATION CODE"), std::string::npos) << s.console;
  JedecRead read = read_jedec(s.output_file, nullptr);
  EXPECT_TRUE(read.ok) << jedec_error_message(read.error);
  return read.contents;
}
