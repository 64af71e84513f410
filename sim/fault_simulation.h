#pragma once
// Running vectors on the device model with one fault at a time programmed in,
// and comparing with the good map: a fault is shown when a checked output is
// known both ways and differs.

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

// Runs the growing sequence on the model for every fault that needs a state,
// batch by batch, each fault from its own state, and marks those shown detected.
class FaultRunner {
 public:
  FaultRunner(TestContext& c, const std::vector<TestVector>& sequence);
  bool shown(size_t f) const { return c_.out.verdicts[f] == FaultVerdict::detected; }
  // Runs every whole batch not yet run (and with `all`, the rest too).
  void catch_up(bool all = false);

 private:
  struct Pending {
    size_t fault;
    OutputLevels state;
  };
  TestContext& c_;
  const std::vector<TestVector>& sequence_;
  std::vector<Pending> pending_;
  FaultyModel good_;
  FaultyModel faulty_;
  uint64_t checked_ = 0;
  OutputLevels good_state_ = power_up_state();
  size_t done_ = 0;
  std::unique_ptr<VectorBatch> batch_ = std::make_unique<VectorBatch>();
  std::unique_ptr<BatchLevels> good_levels_ = std::make_unique<BatchLevels>();
  std::unique_ptr<BatchLevels> faulty_levels_ = std::make_unique<BatchLevels>();
};

// Every fault with a plan, run on the model over the whole table c.out.vectors:
// its verdict detected or undetected. Fills in the table's expected levels.
void measure_table(TestContext& c);
