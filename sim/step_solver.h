#pragma once
// One step of two machines side by side, the good map's and a faulty map's,
// from given levels of their registered outputs, as a satisfiability problem
// over the levels of the inputs: which levels a clock pulse makes the
// registers of both load (each pair of next states once), and whether some
// levels of the inputs show the fault at a checked combinatorial output.
//
// The levels follow the device model: a row is false when it holds both
// columns of a pin, or when one of its literals is false; true when every
// literal is true; else X. A sum is true with a true row, false with every row
// false, else X. Registered outputs read the level they hold, combinatorial
// outputs and pins the table cannot drive read X, the inputs are driven H or L
// (X on an input shows nothing that H or L would not: a known level stays
// known when an X becomes H or L).

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/fault_goals.h"

// The levels that registered outputs hold: bit o is the output of index o
// (SimModel::output_pins); neither bit set: X.
struct RegisterLevels {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const RegisterLevels&) const = default;
};

struct JointState {
  RegisterLevels good;
  RegisterLevels faulty;
  bool operator==(const JointState&) const = default;
};

// What the two machines are and what the table can see of them.
struct StepMachines {
  const TermLogic* good = nullptr;
  const TermLogic* faulty = nullptr;
  int output_count = 0;
  const int* output_pins = nullptr;  // output index -> pin
  uint64_t registered = 0;           // the registered outputs' bits
  uint64_t checked = 0;              // the outputs the table checks
  // The registers whose levels the step follows (the others read X and are
  // left X), and the outputs whose difference it looks for: the fault's cone.
  uint64_t tracked = 0;
  uint64_t observed = 0;
  std::vector<int> input_pins;  // the pins the table drives
  bool clocked = false;         // the table can pulse the clock
  // The solver calls that the searches may still make, shared by all of them
  // (a count, not a time, so that a design always gets the same table).
  long* calls_left = nullptr;
};

// Whether this build has a solver (CaDiCaL); without one nothing is proven.
bool step_solver_available();

class StepSolver {
 public:
  explicit StepSolver(const StepMachines& pair);
  ~StepSolver();
  StepSolver(const StepSolver&) = delete;
  StepSolver& operator=(const StepSolver&) = delete;

  // Starts on the step from `from`.
  void load(const JointState& from);
  // Levels of the inputs under which a checked combinatorial output is known
  // in both machines and differs; false when there are none.
  bool shows(PinLevels& inputs);
  // A pair of next states that a pulse leads to, with the inputs' levels that
  // lead there, each pair once after load; false when none is left.
  bool next(PinLevels& inputs, JointState& to);

  struct Problem;  // the problem of the present step (sim/step_solver.cpp)

 private:
  [[maybe_unused]] const StepMachines& m_;  // unused in a build without CaDiCaL
  std::unique_ptr<Problem> p_;
};
