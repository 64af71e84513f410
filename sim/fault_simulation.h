#pragma once
// Running vectors on the device model with one fault at a time programmed in,
// and comparing with the good map: a fault is shown when a checked output is
// known both ways and differs.

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/device_model.h"
#include "sim/test_context.h"

// The model of the map with one fault at a time programmed in; switching
// faults reloads only the rows concerned.
struct FaultyModel {
  FuseMap map;
  std::unique_ptr<SimModel> model = std::make_unique<SimModel>();
  const FuseFault* applied = nullptr;
};

// Runs a growing sequence on the model for the faults given, batch by batch,
// each fault from its own state, and marks those shown detected.
class FaultRunner {
 public:
  FaultRunner(TestContext& c, const std::vector<TestVector>& sequence, const std::vector<size_t>& faults);
  bool shown(size_t f) const { return c_.out.verdicts[f] == FaultVerdict::detected; }
  // Runs every whole batch not yet run (and with `all`, the rest too).
  void catch_up(bool all = false);
  // The registered outputs' levels after the vectors run: the good map's, and the faulty map's of fault f.
  OutputLevels good_state() const { return good_state_; }
  OutputLevels state_of(size_t f) const { return states_[f]; }

 private:
  TestContext& c_;
  const std::vector<TestVector>& sequence_;
  std::vector<size_t> pending_;
  std::vector<OutputLevels> states_;  // by fault
  FaultyModel good_;
  FaultyModel faulty_;
  uint64_t checked_ = 0;
  OutputLevels good_state_ = power_up_state();
  size_t done_ = 0;
  std::unique_ptr<VectorBatch> batch_ = std::make_unique<VectorBatch>();
  std::unique_ptr<BatchLevels> good_levels_ = std::make_unique<BatchLevels>();
  std::unique_ptr<BatchLevels> faulty_levels_ = std::make_unique<BatchLevels>();
};

inline constexpr size_t not_shown = SIZE_MAX;

// Each fault of `faults` run over `vectors` from power-up: the first vector
// that shows it (with `last`, the last one), or not_shown.
std::vector<size_t> showing_vectors(const TestContext& c, const std::vector<TestVector>& vectors,
                                    const std::vector<size_t>& faults, bool last);

// The good map's registered outputs before each vector of `vectors` and after the last.
std::vector<OutputLevels> good_states(const TestContext& c, const std::vector<TestVector>& vectors);

// Every fault with a plan, run on the model over the whole table c.out.vectors:
// detected where it shows, else as the search left it. Fills in the table's
// expected levels, and ends the table at the last vector that shows a fault
// first.
void measure_table(TestContext& c);
