// Compiling the largest design (bench/dense_design.h). Each iteration starts
// the compilation afresh from where the pin list left the cursor, clearing the
// fuse map and the compile tables as a new design does.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/dense_design.h"
#include "compiler/compile_design.h"
#include "compiler/equations.h"
#include "frontend/loader.h"
#include "frontend/pin_list.h"
#include "records/record_end.h"
#include "session/files.h"

namespace {

// Times the equation compiler alone: the file work, the loading and the pin list run once, before
// the timed loop. prepare writes the generated design to a temporary directory, loads it from
// there and saves the scan state that the pin list leaves; compile_once returns to that state for
// every pass. One untimed pass fills the term counts, which are checked before timing starts. A
// failed check ends the process with status 1.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "compile benchmark: %s\n", what);
  std::exit(1);
}

struct Prepared {
  std::unique_ptr<Streams> streams = std::make_unique<Streams>();
  std::unique_ptr<DesignState> run = std::make_unique<DesignState>();
  // A copy of the state just after the pin list, since compiling works on the one inside `run`.
  ScanState scan{{}, {}, true};
};

// Loads the largest design through the loader and the pin list, as a session does.
void prepare(const DeviceProfile& device, Prepared& p) {
  std::string file = dense_design_file(device);

  // An array, because mkdtemp writes the chosen name over the X's.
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
  // A blank-padded field with no closing NUL: 11 characters of name, then 9 blanks. The
  // directory's path alone has 24, hence the chdir.
  char name[20];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "A:BENCH.PLD", 11);
  try {
    if (open_design_file(*p.streams, name) != 0) fail("cannot open the design");
    DesignState& run = *p.run;
    load_design(device, *p.streams, run.header, run.text);
    close_file(p.streams->design_file);
    if (start_compile(device, run) != 1) fail("part type refused");
    if (read_pin_list(device, run.header, run.text, run.scan, run.pins)) {
      fail("equations skipped");
    }
  } catch (const DesignError&) {
    fail("the design was refused");
  } catch (const RecordEnd&) {
    fail("the design was refused");
  }
  if (::chdir(here) != 0) fail("cannot return");
  std::remove(path.c_str());
  ::rmdir(dir);
  // Literals are added until the next would not fit, so 8960 to 9000 characters pass.
  if (p.run->text.char_count > largest_design_chars || p.run->text.char_count < largest_design_chars - 40)
    fail("the text is not full");
  p.scan = p.run->scan;
}

// Header, text and pins stay as prepare left them; the rest is reset before compiling.
void compile_once(const DeviceProfile& device, Prepared& p) {
  DesignState& run = *p.run;
  run.scan = p.scan;
  clear_fuse_map(run.fuses);
  clear_output_sets(run.fuses);
  clear_term_counts(run.tables);
  clear_feedback_marks(run.tables);
  compile_equations(device, *p.streams, run);
}

void compile_largest_design(benchmark::State& state, const DeviceProfile& (*profile)()) {
  const DeviceProfile& device = profile();
  Prepared p;
  prepare(device, p);
  compile_once(device, p);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    // Each output has half its pair's rows: 8 terms of 16.
    if (is_output_pin(device, pin) && p.run->tables.term_count[pin] != rows_per_pair / 2) fail("a pair is not full");
  }
  for (auto _ : state) {
    compile_once(device, p);
    // The count runs inside the loop, so its cost is in the measured time.
    benchmark::DoNotOptimize(blown_count(p.run->fuses));
  }
  state.counters["stored_chars"] = p.run->text.char_count;
  state.counters["blown_cells"] = blown_count(p.run->fuses);
}

BENCHMARK_CAPTURE(compile_largest_design, zedrax40, &zedrax40_profile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(compile_largest_design, zedrax84, &zedrax84_profile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
