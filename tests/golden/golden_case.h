#pragma once
// Golden report cases: each folder under tests/golden holds a design file, the
// cell operations that build its fuse map (fuses.txt) and the expected bytes of
// every report, written by make_expected.py. These helpers load a case into the
// program's own records and capture what a report writes.

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "design/design_text.h"
#include "devices/device_profile.h"
#include "frontend/loader.h"
#include "fuses/fuse_map.h"
#include "records/console.h"
#include "session/files.h"
#include "support/test_support.h"

inline const char* const golden_cases[] = {"z40_empty", "z40_dense",    "z84_empty",
                                           "z84_dense", "s40_compiled", "s84_compiled"};
// The cases whose design the program itself can take through a whole session: the
// "H" family designs with nothing compiled and the designs with compiled equations.
inline const char* const session_cases[] = {"z40_empty", "z84_empty", "s40_compiled", "s84_compiled"};

inline std::string golden_path(const std::string& name, const std::string& file) {
  return std::string(ZEDRAX_SOURCE_DIR) + "/tests/golden/" + name + "/" + file;
}

struct GoldenCase {
  std::string name;
  const DeviceProfile* device = nullptr;
  DesignHeader header{};
  DesignText text{};
  FuseMap fuses{};
};

// Runs `write` with the console going to a scratch file and returns the console bytes.
template <typename F>
std::string console_bytes(F write) {
  TempDir dir;
  int fd = ::open(dir.file("console").c_str(), O_WRONLY | O_CREAT, 0600);
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, fd);
  write(*streams);
  flush_console(*streams);
  ::close(fd);
  return read_file(dir.file("console"));
}

struct FileRun {
  std::string file;     // the output file as closed, padding included
  std::string console;  // what reached the console meanwhile
};

// Runs `write` with the report output going to an output file.
template <typename F>
FileRun file_bytes(F write) {
  TempDir dir;
  FileRun run;
  std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  run.console = console_bytes([&](Streams& streams) {
    char name[20];
    std::string typed = "REPORT.LST";
    typed.resize(20, ' ');
    std::copy(typed.begin(), typed.end(), name);
    EXPECT_EQ(create_output_file(streams, name), 0);
    streams.report_to_file = true;
    write(streams);
    close_file(streams.output_file);
  });
  std::filesystem::current_path(here);
  run.file = read_file(dir.file("REPORT.LST"));
  return run;
}

// Loads the design through the loader and builds the fuse map from fuses.txt.
inline std::unique_ptr<GoldenCase> load_golden(const std::string& name) {
  auto c = std::make_unique<GoldenCase>();
  c->name = name;
  std::ifstream ops(golden_path(name, "fuses.txt"));
  std::string word;
  int device_pins = 0;
  ops >> word >> device_pins;
  c->device = device_pins == 40 ? &zedrax40_profile() : &zedrax84_profile();
  console_bytes([&](Streams& streams) {
    int fd = ::open(golden_path(name, "design.vql").c_str(), O_RDONLY);
    if (fd >= 0) attach_stream(streams.design_file, fd);
    load_design(*c->device, streams, c->header, c->text);
    close_file(streams.design_file);
  });
  clear_fuse_map(c->fuses);
  clear_output_sets(c->fuses);
  int a = 0, b = 0;
  while (ops >> word) {
    if (word == "term") {
      ops >> a >> b;
      start_term(*c->device, c->fuses, a, b);
    } else if (word == "connect") {
      ops >> a >> b;
      connect(*c->device, c->fuses, a, b);
    } else if (word == "polarity") {
      ops >> a;
      set_output_polarity(c->fuses, a, true);
    } else if (word == "bypass") {
      ops >> a;
      set_bypass(c->fuses, a, true);
    } else {
      ADD_FAILURE() << name << ": unknown operation " << word;
    }
  }
  return c;
}

inline std::string golden_expected(const std::string& name, const std::string& file) {
  std::string bytes = read_file(golden_path(name, file));
  EXPECT_FALSE(bytes.empty()) << "missing " << golden_path(name, file);
  return bytes;
}

// The same cells and marks (a memcmp of the whole map would compare its padding too).
inline bool same_fuses(const FuseMap& a, const FuseMap& b) {
  for (int row = 1; row <= max_rows; ++row) {
    if (std::memcmp(and_row(a, row), and_row(b, row), sizeof(RowCells)) != 0) return false;
    for (int cell = 1; cell <= 2; ++cell) {
      if (steering_blown(a, row, cell) != steering_blown(b, row, cell)) return false;
    }
  }
  for (int pin = 0; pin <= max_pins; ++pin) {
    if (polarity_blown(a, pin) != polarity_blown(b, pin)) return false;
  }
  for (int set = 0; set <= max_output_sets; ++set) {
    const OutputSet& x = output_set(a, set);
    const OutputSet& y = output_set(b, set);
    if (x.bypass != y.bypass || x.registered != y.registered) return false;
  }
  return blown_count(a) == blown_count(b);
}

// Runs a report twice on every golden case: both runs must print the expected
// bytes of `file`, and the design and fuse map must come out untouched.
template <typename Report>
void expect_golden_twice(const char* file, Report report) {
  for (const char* name : golden_cases) {
    auto c = load_golden(name);
    GoldenCase before = *c;
    std::string expected = golden_expected(name, file);
    std::string twice = console_bytes([&](Streams& s) {
      report(*c, s);
      report(*c, s);
    });
    EXPECT_EQ(twice, expected + expected) << name;
    EXPECT_EQ(std::memcmp(&before.header, &c->header, sizeof before.header), 0) << name;
    EXPECT_EQ(std::memcmp(&before.text, &c->text, sizeof before.text), 0) << name;
    EXPECT_TRUE(same_fuses(before.fuses, c->fuses)) << name;
  }
}

// The output file as the record layer leaves it: padded to a whole 128-byte block,
// one Ctrl-Z and then NULs, unless the text fills its last block exactly.
inline std::string padded_file(std::string text) {
  if (text.size() % 128 != 0) {
    text += '\x1a';
    text.append((128 - text.size() % 128) % 128, '\0');
  }
  return text;
}

// The records of a report: its bytes cut at each LF, the CR before it removed.
inline std::vector<std::string> report_records(const std::string& bytes) {
  std::vector<std::string> records;
  std::string current;
  for (char c : bytes) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      records.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) records.push_back(current);
  return records;
}

inline int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) ++n;
  return n;
}

struct SessionRun {
  std::string console;
  std::string file;  // the output file, empty when none was named
};

// Runs the case's design through the real program: `letters` at the menu, one per
// line, then Q and N; with_file names an output file at the second prompt.
inline SessionRun run_golden_session(const std::string& name, const std::string& letters, bool with_file) {
  TempDir dir;
  write_file(dir.file("design.vql"), read_file(golden_path(name, "design.vql")));
  std::string input = "design.vql\n";
  input += with_file ? "REPORT.LST\n" : "\n";
  for (char letter : letters) input += std::string(1, letter) + "\n";
  input += "Q\nN\n";
  bool forty = name.compare(1, 2, "40") == 0;  // case names are z40_..., s84_... and so on
  SessionRun run;
  run.console = run_binary(forty ? ZEDRAX40_BINARY : ZEDRAX84_BINARY, dir.path(), input);
  if (with_file) run.file = read_file(dir.file("REPORT.LST"));
  return run;
}

// What the console shows between the k-th menu answer (from 1) and the next menu.
inline std::string console_after_answer(const std::string& console, int k) {
  const std::string prompt = "ENTER OPERATION CODE: \n";
  size_t at = 0;
  for (int i = 0; i < k; ++i) {
    at = console.find(prompt, at);
    if (at == std::string::npos) return "<no answer " + std::to_string(k) + ">";
    at += prompt.size();
  }
  size_t menu = console.find("\r\nE=ECHO INPUT", at);
  return menu == std::string::npos ? "<no menu after answer>" : console.substr(at, menu - at);
}

// Progress dots as the console shows them: the record " ." prints its "." alone.
inline std::string dots(int n) { return std::string(static_cast<size_t>(n), '.'); }

// The output file of a session that ran one report: the driver's page eject before
// it, the one written for Q after it, then the padding.
inline std::string session_file(const std::string& report) { return padded_file("\f\r\n" + report + "\f\r\n"); }

// Runs one menu letter on every session case through the real program, with and
// without an output file: with a file the report goes there after the page eject
// and the console shows only the report's progress dots (`dots_for` gives their
// count for a 40- or 84-pin case); without one the report appears on the console.
template <typename DotCount>
void expect_whole_sessions(const char* file, char letter, DotCount dots_for) {
  for (const char* name : session_cases) {
    std::string expected = golden_expected(name, file);
    bool forty = name[1] == '4';
    SessionRun to_file = run_golden_session(name, std::string(1, letter), true);
    EXPECT_EQ(to_file.file, session_file(expected)) << name;
    EXPECT_EQ(console_after_answer(to_file.console, 1), dots(dots_for(forty))) << name;
    SessionRun on_console = run_golden_session(name, std::string(1, letter), false);
    EXPECT_EQ(console_after_answer(on_console.console, 1), expected) << name;
  }
}
