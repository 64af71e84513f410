// Test generation on the worst designs of each device (bench/dense_design.h):
// the largest combinatorial one (every output pair at its 16 product terms, as
// many literals as the stored text holds) and a registered one whose terms
// read random literals of the inputs and the registers. Each iteration
// generates the vectors for the compiled fuse map afresh, decides every fault
// and runs it on the device model; the counters give the table's length and
// the faults in each class.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/dense_design.h"
#include "cli/table_check.h"
#include "sim/test_generation.h"

namespace {

// Times generate_tests on a compiled design whose outputs are all combinatorial. compile_dense
// sends the design through a temporary file and fills the DesignState; its fuse map and pins, with
// the kind of each output set, are then the input of every iteration. Compilation and checks stay
// outside the timed loop, and a failed check ends the process through fail.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "vectors benchmark: %s\n", what);
  std::exit(1);
}

void generate(benchmark::State& state, const DeviceProfile& device, const DesignState& run, SetKinds kinds) {
  GeneratedTests tests;
  for (auto _ : state) {
    tests = generate_tests(device, run.fuses, kinds, run.pins);
    benchmark::DoNotOptimize(tests.vectors.data());
  }
  size_t counts[5] = {};
  for (FaultVerdict v : tests.verdicts) ++counts[static_cast<int>(v)];
  state.counters["used_rows"] = tests.used_rows;
  state.counters["vectors"] = static_cast<double>(tests.vectors.size());
  state.counters["vectors_uncompacted"] = static_cast<double>(tests.uncompacted.size());
  state.counters["faults"] = static_cast<double>(tests.faults.size());
  state.counters["detected"] = static_cast<double>(counts[static_cast<int>(FaultVerdict::detected)]);
  state.counters["unchanged"] = static_cast<double>(counts[static_cast<int>(FaultVerdict::unchanged)]);
  state.counters["unknown_only"] = static_cast<double>(counts[static_cast<int>(FaultVerdict::unknown_only)]);
  state.counters["unreachable"] = static_cast<double>(counts[static_cast<int>(FaultVerdict::unreachable)]);
  state.counters["undecided"] = static_cast<double>(counts[static_cast<int>(FaultVerdict::undecided)]);
}

void vectors_largest_combinatorial(benchmark::State& state, const DeviceProfile& (*profile)()) {
  const DeviceProfile& device = profile();
  auto run = std::make_unique<DesignState>();
  if (!compile_dense_design(device, largest_design_chars, true, *run)) fail("the design does not compile");
  SetKinds kinds = bypass_set_kinds(device, run->fuses);
  for (int set = 1; set <= device.output_set_count; ++set) {
    if (!kinds.combinatorial(set)) fail("an output set is registered");
  }
  generate(state, device, *run, kinds);
}

void vectors_registered_feedback(benchmark::State& state, const DeviceProfile& (*profile)()) {
  const DeviceProfile& device = profile();
  auto run = std::make_unique<DesignState>();
  if (!compile_design_text(device, feedback_design_file(device, 1), *run)) fail("the design does not compile");
  generate(state, device, *run, bypass_set_kinds(device, run->fuses));
}

BENCHMARK_CAPTURE(vectors_largest_combinatorial, zedrax40, &zedrax40_profile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vectors_largest_combinatorial, zedrax84, &zedrax84_profile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vectors_registered_feedback, zedrax40, &zedrax40_profile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(vectors_registered_feedback, zedrax84, &zedrax84_profile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
