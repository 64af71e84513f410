#pragma once
// The proof that the fitted fuses behave as the Verilog: yosys builds a miter
// of the source's top module and the fuse map's Verilog model (wrapped in the
// source's ports) and proves by temporal induction that their outputs agree
// wherever the source's are known.

#include <string>
#include <vector>

#include "devices/device_profile.h"
#include "synth/netlist.h"
#include "synth/plan.h"

enum class ProofOutcome {
  proven,
  unproven,  // no difference found, but induction did not close within the steps tried
  differs,   // yosys found inputs under which they differ
  failed,    // yosys did not run the proof (its messages say why)
};

struct Proof {
  ProofOutcome outcome = ProofOutcome::failed;
  std::string log;  // yosys's output
};

// How many steps the induction may take.
inline constexpr int proof_steps = 16;

// A module named `wrapper` with the ports of the source's top module that
// drives and reads the model `model` through the pins the fitter chose;
// `pin_ports` names the model's port of every pin.
std::string fitted_wrapper(const std::vector<NetPort>& ports, const PinPlan& plan, const DeviceProfile& device,
                           const std::vector<std::string>& pin_ports, const std::string& model,
                           const std::string& wrapper);

std::string proof_script(const std::vector<std::string>& sources, const std::string& top, const std::string& model_file,
                         const std::string& wrapper_file, const std::string& wrapper);

// Writes the model and the wrapper into `work` and runs the proof there.
Proof run_proof(const std::string& yosys, const std::vector<std::string>& sources, const std::string& top,
                const std::string& model_text, const std::string& wrapper_text, const std::string& wrapper,
                const std::string& work);
