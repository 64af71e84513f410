#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "golden/golden_case.h"
#include "reports/jedec.h"

namespace {

std::string jedec(const GoldenCase& c) {
  return console_bytes([&](Streams& s) { write_jedec(*c.device, s, c.header, c.fuses); });
}

bool is_fuse_line(const std::string& record) { return record.size() > 1 && record[0] == 'L'; }

// Every case, twice in a row: the same bytes each time and the state untouched.
TEST(Jedec, MatchesGoldenAndRepeats) {
  expect_golden_twice("jedec.out", [](GoldenCase& c, Streams& s) { write_jedec(*c.device, s, c.header, c.fuses); });
}

// To a file: the file gets the programming file, the console one dot per product-term row.
TEST(Jedec, ToFileShowsOneDotPerRow) {
  for (const char* name : {"z40_dense", "z84_dense"}) {
    auto c = load_golden(name);
    FileRun run = file_bytes([&](Streams& s) { write_jedec(*c->device, s, c->header, c->fuses); });
    EXPECT_EQ(run.file, padded_file(golden_expected(name, "jedec.out"))) << name;
    EXPECT_EQ(run.console, dots(c->device->rows)) << name;
  }
}

// The frame of the file: start record (40-pin only), header records at full width,
// device and security fields, fuse lines with their addresses, end record.
TEST(Jedec, RecordsAndAddresses) {
  struct Case {
    const char* name;
    size_t fuse_lines;
    const char* start;                                  // the records before the header's opening empty line
    std::vector<std::pair<std::string, size_t>> lines;  // address digits and fuse count of chosen lines
  } cases[] = {
      {"z40_dense",
       138,
       "\a\a\x01\x02",
       {{"0000", 64}, {"0064", 64}, {"8128", 64}, {"8192", 16}, {"8208", 32}, {"8432", 32}, {"8464", 2}}},
      {"z84_dense",
       529,
       nullptr,
       {{"00000", 64}, {"09984", 64}, {"10048", 64}, {"32704", 64}, {"32768", 32}, {"32800", 32}, {"33280", 32}}},
  };
  for (const Case& k : cases) {
    auto c = load_golden(k.name);
    auto records = report_records(jedec(*c));
    size_t at = 0;
    if (k.start != nullptr) {
      EXPECT_EQ(records[at++], k.start) << k.name;
    }
    EXPECT_EQ(records[at++], "") << k.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(records[at++].size(), 79u) << k.name << " header " << i;
    EXPECT_EQ(records[at++], "*D2240*");
    EXPECT_EQ(records[at++], k.name[1] == '4' ? "G1*F0*" : "G0*F0*");
    std::vector<std::string> fuse_lines;
    while (at < records.size() && is_fuse_line(records[at])) fuse_lines.push_back(records[at++]);
    EXPECT_EQ(fuse_lines.size(), k.fuse_lines) << k.name;
    ASSERT_EQ(records.size(), at + 2) << k.name;
    EXPECT_EQ(records[at],
              "\x03"
              "0000");
    EXPECT_EQ(records[at + 1], "");

    // Addresses run without gaps: each line starts where the one before ended.
    size_t digits = k.lines[0].first.size();
    long next = 0;
    for (const std::string& line : fuse_lines) {
      ASSERT_EQ(line.back(), '*') << line;
      ASSERT_EQ(line[1 + digits], ' ') << line;
      EXPECT_EQ(std::stol(line.substr(1, digits)), next) << line;
      next += static_cast<long>(line.size() - digits - 3);
    }
    EXPECT_EQ(next, k.name[1] == '4' ? 8466 : 33312) << k.name;
    for (const auto& [address, count] : k.lines) {
      bool found = false;
      for (const std::string& line : fuse_lines) {
        if (line.compare(1, digits, address) != 0) continue;
        found = true;
        EXPECT_EQ(line.size(), 1 + digits + 1 + count + 1) << line;
      }
      EXPECT_TRUE(found) << "no line at " << address;
    }
  }
}

// The security request changes the G field and nothing else.
TEST(Jedec, SecurityFieldOnly) {
  for (const char* name : {"z40_dense", "z84_empty"}) {
    auto c = load_golden(name);
    std::string as_loaded = jedec(*c);
    c->header.security_requested = !c->header.security_requested;
    std::string toggled = jedec(*c);
    size_t at = as_loaded.find("G0*F0*");
    if (at == std::string::npos) at = as_loaded.find("G1*F0*");
    ASSERT_NE(at, std::string::npos) << name;
    ASSERT_EQ(toggled.size(), as_loaded.size());
    for (size_t i = 0; i < as_loaded.size(); ++i) {
      if (i != at + 1) {
        EXPECT_EQ(toggled[i], as_loaded[i]) << name << " byte " << i;
      }
    }
    EXPECT_NE(toggled[at + 1], as_loaded[at + 1]) << name;
  }
}

// Through the program: with an output file the file gets the page eject and the
// programming file, the console one dot per row; without one the file is on the console.
TEST(Jedec, WholeSessions) {
  expect_whole_sessions("jedec.out", 'J', [](bool forty) { return forty ? 128 : 256; });
}

// A compiled design through every report, the plot and the file twice: the output
// file holds each report after its page eject, the repeated ones byte for byte the
// same; the console shows dots only for the plot and the programming file.
TEST(Jedec, CompiledSessionRepeatsEveryReport) {
  for (const char* name : {"s40_compiled", "s84_compiled"}) {
    std::string echo = golden_expected(name, "echo.out"), pinout = golden_expected(name, "pinout.out");
    std::string plot = golden_expected(name, "plot.out"), file = golden_expected(name, "jedec.out");
    int rows = name[1] == '4' ? 128 : 256;
    SessionRun run = run_golden_session(name, "EOPJPJ", true);
    std::string eject = "\f\r\n";
    EXPECT_EQ(run.file, session_file(echo + eject + pinout + eject + plot + eject + file + eject + plot + eject + file))
        << name;
    const std::string console[] = {"", "", dots(rows / 16), dots(rows), dots(rows / 16), dots(rows)};
    for (int k = 1; k <= 6; ++k)
      EXPECT_EQ(console_after_answer(run.console, k), console[k - 1]) << name << " answer " << k;
  }
}

// The fuse of each cell, by the device's fuse numbering: array row by row, the output
// polarities in report order, the steering cells row by row, the 40-pin bypass cells.
std::vector<bool> expected_fuses(const GoldenCase& c) {
  const DeviceProfile& d = *c.device;
  std::vector<bool> fuses;
  for (int row = 1; row <= d.rows; ++row) {
    for (int column = 1; column <= d.columns; ++column) fuses.push_back(and_cell(d, c.fuses, column, row));
  }
  for (int i = 0; i < d.output_count; ++i) fuses.push_back(polarity_blown(c.fuses, d.report_order[i]));
  for (int row = 1; row <= d.rows; ++row) {
    fuses.push_back(steering_blown(c.fuses, row, 1));
    fuses.push_back(steering_blown(c.fuses, row, 2));
  }
  if (d.jedec_bypass_line) {
    for (int s = 1; s <= d.output_set_count; ++s) fuses.push_back(output_set(c.fuses, s).bypass);
  }
  return fuses;
}

// Converts a JEDEC file with jedutil and checks the fuses it read, bit by bit.
void check_with_jedutil(const std::string& jed, const std::vector<bool>& fuses) {
  TempDir dir;
  write_file(dir.file("design.jed"), jed);
  std::string command = "jedutil -convert " + dir.file("design.jed") + " " + dir.file("design.bin") + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  int status = ::pclose(pipe);
  ASSERT_EQ(status, 0) << said;
  EXPECT_NE(said.find("Total fuses = 8466"), std::string::npos) << said;

  // The binary: the fuse count as 4 bytes, most significant first, then the fuses,
  // eight to a byte, fuse n in bit n mod 8 of byte n div 8.
  std::string bin = read_file(dir.file("design.bin"));
  ASSERT_EQ(fuses.size(), 8466u);
  ASSERT_EQ(bin.size(), 4 + (fuses.size() + 7) / 8);
  EXPECT_EQ(bin.substr(0, 4), std::string("\x00\x00\x21\x12", 4));
  int blown = 0;
  for (size_t n = 0; n < fuses.size(); ++n) {
    bool bit = (static_cast<unsigned char>(bin[4 + n / 8]) >> (n % 8)) & 1;
    ASSERT_EQ(bit, fuses[n]) << "fuse " << n;
    blown += bit;
  }
  EXPECT_GT(blown, 4000);  // the cases really exercise the bits
}

// An independent JEDEC reader must accept the 40-pin file as written to an output
// file (page ejects and padding included) and find the same fuses in it: the file
// of the dense map, and the file of a whole session compiling a design.
TEST(Jedec, IndependentReaderLoadsFortyPinFile) {
  if (std::system("command -v jedutil >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "jedutil (Debian package mame-tools) is not installed";
  }
  auto dense = load_golden("z40_dense");
  FileRun run = file_bytes([&](Streams& s) {
    Out(report_output(s)).text("1").end();
    write_jedec(*dense->device, s, dense->header, dense->fuses);
  });
  check_with_jedutil(run.file, expected_fuses(*dense));

  auto compiled = load_golden("s40_compiled");
  check_with_jedutil(run_golden_session("s40_compiled", "J", true).file, expected_fuses(*compiled));
}

}  // namespace
