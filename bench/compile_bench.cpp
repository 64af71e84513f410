// Compiling the largest design that fits: 9000 stored characters, every output
// pair at its 16 product terms, as many literals per term as the text allows.
// Each iteration starts the compilation afresh from where the pin list left the
// cursor, clearing the fuse map and the compile tables as a new design does.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/equations.h"
#include "control/files.h"
#include "control/loader.h"
#include "control/program_end.h"
#include "frontend/part_type.h"
#include "frontend/pin_list.h"

namespace {

constexpr int text_limit = 9000;
constexpr int line_limit = 76;

std::string pin_name(int pin) { return std::string("P").append(std::to_string(pin)); }

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "compile benchmark: %s\n", what);
  std::exit(1);
}

// The body of the design as lines: the pin list, then one registered equation of
// 8 terms per output (so every pair holds 16), term t of the design having
// `literals[t]` literals drawn in turn from the pins that own input columns.
std::vector<std::string> design_lines(const DeviceProfile& device, const std::vector<int>& literals) {
  std::vector<std::string> lines(1);
  // A word that does not fit opens a new line, with its operator (blanks dropped) in front.
  auto add = [&](const std::string& word, const std::string& before) {
    if (lines.back().size() + before.size() + word.size() > line_limit) {
      lines.emplace_back();
      for (char c : before) {
        if (c != ' ') lines.back() += c;
      }
    } else if (!lines.back().empty()) {
      lines.back() += before;
    }
    lines.back() += word;
  };
  for (int pin = 1; pin <= device.pin_count; ++pin) add(pin_name(pin), " ");
  std::vector<int> inputs;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin)) inputs.push_back(pin);
  }
  size_t next_input = 0;
  int term = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    lines.emplace_back(pin_name(pin) + " :=");
    for (int k = 0; k < rows_per_pair / 2; ++k, ++term) {
      for (int i = 0; i < literals[term]; ++i) {
        add(pin_name(inputs[next_input++ % inputs.size()]), i == 0 ? (k == 0 ? " " : " + ") : "*");
      }
    }
  }
  lines.emplace_back("FUNCTION TABLE");
  return lines;
}

// Stored size: every line keeps its single blanks and gains one closing blank.
int stored_size(const std::vector<std::string>& lines) {
  int size = 0;
  for (const std::string& line : lines) size += static_cast<int>(line.size()) + 1;
  return size;
}

// Literal counts that fill the text as far as it goes: one more literal for each
// term in turn while the design still fits.
std::vector<int> largest_literal_counts(const DeviceProfile& device) {
  int terms = device.output_count * rows_per_pair / 2;
  std::vector<int> literals(terms, 1);
  if (stored_size(design_lines(device, literals)) > text_limit) fail("even one literal per term does not fit");
  for (int t = 0;; t = (t + 1) % terms) {
    ++literals[t];
    if (stored_size(design_lines(device, literals)) > text_limit) {
      --literals[t];
      return literals;
    }
  }
}

struct Prepared {
  std::unique_ptr<Streams> streams = std::make_unique<Streams>();
  std::unique_ptr<RunState> run = std::make_unique<RunState>();
  ScanCursor cursor{};
  ScanFlags flags{};
  bool combinatorial = true;
};

// Loads the largest design through the loader and the pin list, as a session does.
void prepare(const DeviceProfile& device, Prepared& p) {
  std::vector<std::string> lines = design_lines(device, largest_literal_counts(device));
  std::string file = std::string("VQL") + device.part_type + " BENCHMARK\r\nSECOND\r\nTHIRD\r\nFOURTH\r\n";
  for (const std::string& line : lines) file += line + "\r\n";

  char dir[] = "/tmp/zedrax-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) fail("no temporary directory");
  std::string path = std::string(dir) + "/BENCH.PLD";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write the design");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  int console = ::open("/dev/null", O_WRONLY);
  setup_streams(*p.streams, -1, console);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr || ::chdir(dir) != 0) fail("cannot enter the directory");
  char name[20];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "A:BENCH.PLD", 11);
  try {
    if (open_design_file(*p.streams, name) != 0) fail("cannot open the design");
    RunState& run = *p.run;
    load_design(device, *p.streams, run.header, run.text);
    close_file(p.streams->design_file);
    if (prepare_device(device, run) != 1) fail("part type refused");
    if (read_pin_list(device, run)) fail("equations skipped");
  } catch (const ProgramEnd&) {
    fail("the design was refused");
  }
  if (::chdir(here) != 0) fail("cannot return");
  std::remove(path.c_str());
  ::rmdir(dir);
  if (p.run->text.char_count > text_limit || p.run->text.char_count < text_limit - 40) fail("the text is not full");
  p.cursor = p.run->cursor;
  p.flags = p.run->flags;
  p.combinatorial = p.run->combinatorial;
}

void compile_once(const DeviceProfile& device, Prepared& p) {
  RunState& run = *p.run;
  run.cursor = p.cursor;
  run.flags = p.flags;
  run.combinatorial = p.combinatorial;
  clear_fuse_map(run.fuses);
  clear_output_sets(run.fuses);
  std::memset(&run.tables, 0, sizeof run.tables);
  compile_equations(device, *p.streams, run);
}

void compile_largest_design(benchmark::State& state, const DeviceProfile& (*profile)()) {
  const DeviceProfile& device = profile();
  Prepared p;
  prepare(device, p);
  compile_once(device, p);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (is_output_pin(device, pin) && p.run->tables.term_count[pin] != rows_per_pair / 2) fail("a pair is not full");
  }
  for (auto _ : state) {
    compile_once(device, p);
    benchmark::DoNotOptimize(p.run->fuses.blown_count);
  }
  state.counters["stored_chars"] = p.run->text.char_count;
  state.counters["blown_cells"] = p.run->fuses.blown_count;
}

BENCHMARK_CAPTURE(compile_largest_design, zedrax40, &zedrax40_profile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(compile_largest_design, zedrax84, &zedrax84_profile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
