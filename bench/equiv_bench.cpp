// zedrax equiv's proof on the largest designs of each device (bench/dense_design.h),
// registered and combinatorial: the map against itself (every output proven
// alike, the solver's whole work) and against a copy with one cell of the
// first term of each pair's first output changed (that output differs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/dense_design.h"
#include "fuses/output_pairs.h"
#include "proofs/equivalence.h"

namespace {

void equiv_largest(benchmark::State& state, const DeviceProfile& (*profile)(), bool combinatorial, bool changed) {
  const DeviceProfile& device = profile();
  auto run = std::make_unique<DesignState>();
  if (!compile_dense_design(device, largest_design_chars, combinatorial, *run)) {
    std::fprintf(stderr, "equiv benchmark: the design does not compile\n");
    std::exit(1);
  }
  auto other = std::make_unique<FuseMap>(run->fuses);
  if (changed) {
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      if (!is_output_pin(device, pin) || !is_pair_first_pin(device, pin)) continue;
      int row = term_row(device, pin, 1);
      set_and_cell(device, *other, 1, row, !and_cell(device, *other, 1, row));
    }
  }
  SetKinds kinds = bypass_set_kinds(device, run->fuses);
  FuseMapSide first{&run->fuses, kinds};
  FuseMapSide second{other.get(), kinds};
  size_t differences = 0;
  for (auto _ : state) {
    differences = fuse_map_differences(device, first, second).size();
    benchmark::DoNotOptimize(differences);
  }
  state.counters["differing_outputs"] = static_cast<double>(differences);
}

BENCHMARK_CAPTURE(equiv_largest, zedrax40_registered_same, &zedrax40_profile, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(equiv_largest, zedrax40_registered_changed, &zedrax40_profile, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(equiv_largest, zedrax40_combinatorial_same, &zedrax40_profile, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(equiv_largest, zedrax84_registered_same, &zedrax84_profile, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(equiv_largest, zedrax84_registered_changed, &zedrax84_profile, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(equiv_largest, zedrax84_combinatorial_same, &zedrax84_profile, true, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
