#include <gtest/gtest.h>

#include "golden/golden_case.h"
#include "reports/catalog.h"

namespace {

std::string catalog_bytes(const char* pins) {
  return std::string("\n") + "KORVANE " + pins + "-PIN ZEDRAX VERSION 1.8C\r\n" + "COPYRIGHT (C) KORVANE\a\r\n" +
         "\n"
         "   ECHO (E)     - PRINTS THE VQL DESIGN SPECIFICATION\r\n"
         "   PINOUT (O)   - PRINTS THE PINOUT OF THE VQL\r\n"
         "   SIMULATE (S) - EXERCISES THE FUNCTION TABLE VECTORS\r\n"
         "   TSTGEN (T)   - GENERATES TEST VECTORS\r\n"
         "   PLOT (P)     - PRINTS THE ENTIRE FUSE PLOT\r\n"
         "   JEDEC (J)    - GENERATES JEDEC PROGRAMMING FORMAT\r\n"
         "   CATALOG (C)  - PRINTS THE ZEDRAX CATALOG\r\n"
         "   QUIT (Q)     - EXIT ZEDRAX\r\n";
}

TEST(Catalog, BothPrograms) {
  EXPECT_EQ(console_bytes([](Streams& s) { print_catalog(zedrax40_profile(), s); }), catalog_bytes("40"));
  EXPECT_EQ(console_bytes([](Streams& s) { print_catalog(zedrax84_profile(), s); }), catalog_bytes("84"));
}

// With an output file the catalog still goes to the console; the file gets only the page eject.
TEST(Catalog, AlwaysOnTheConsole) {
  for (const char* name : {"z40_empty", "z84_empty"}) {
    const char* pins = name[1] == '4' ? "40" : "84";
    for (bool with_file : {true, false}) {
      SessionRun run = run_golden_session(name, "C", with_file);
      EXPECT_EQ(console_after_answer(run.console, 1), catalog_bytes(pins)) << name << with_file;
      if (with_file) {
        EXPECT_EQ(run.file, session_file("")) << name;
      }
    }
  }
}

// The output file's length is a whole number of 128-byte blocks: 99 letters and Q
// write 100 page ejects, 300 bytes of text, so the file is 384 bytes, byte 301
// Ctrl-Z, the rest NUL.
TEST(Catalog, OutputFilePaddedToBlocks) {
  SessionRun run = run_golden_session("z40_empty", std::string(99, 'D'), true);
  ASSERT_EQ(run.file.size(), 384u);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\f\r\n";
  EXPECT_EQ(run.file.substr(0, 300), text);
  EXPECT_EQ(run.file[300], '\x1a');
  EXPECT_EQ(run.file.substr(301), std::string(83, '\0'));
}

}  // namespace
