/*
 * Checks with yosys that the fitted device behaves as the source does. A wrapper module gives the
 * device model the ports of the source's top module, using the pins that the plan assigned. A
 * script then joins the two in a miter and has the SAT pass prove its assertions. The run writes
 * these files into the work directory, starts yosys and reads the outcome from the log's wording.
 */
#include "synth/proof.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "base/platform.h"
#include "synth/yosys_run.h"

namespace {

// The declared range of a bus port, from its bits' names: "[7:0]" for bits
// named q[0] to q[7] from the lowest, "" for a single bit.
std::string port_range(const NetPort& port) {
  if (port.bits.size() < 2) return "";
  // Cuts out what stands between the last "[" and the closing bracket: for "q[12]" it takes 2
  // characters from position 2, "12". It relies on the name ending in "]", which holds for bits of
  // a port wider than one.
  auto index = [](const std::string& name) {
    return name.substr(name.rfind('[') + 1, name.size() - name.rfind('[') - 2);
  };
  return "[" + index(port.bit_names.back()) + ":" + index(port.bit_names.front()) + "] ";
}

}  // namespace

std::string fitted_wrapper(const std::vector<NetPort>& ports, const PinPlan& plan, const DeviceProfile& device,
                           const std::vector<std::string>& pin_ports, const std::string& model,
                           const std::string& wrapper) {
  std::map<int, std::string> on_pin;  // pin -> the source's bit
  if (!plan.clock_source.empty()) on_pin[device.clock_pin] = plan.clock_source;
  for (const PlannedInput& in : plan.inputs) {
    // Pin 0 means that the input was given none, as device pins count from 1.
    if (in.pin != 0) on_pin[in.pin] = in.source;
  }
  std::map<std::string, bool> port_bits;
  for (const NetPort& port : ports) {
    for (const std::string& bit : port.bit_names) port_bits[bit] = true;
  }
  for (const PlannedOutput& out : plan.outputs) {
    // A register that drives no port has a pin but no name in the wrapper, so its pin stays
    // unconnected.
    if (port_bits.count(out.source)) on_pin[out.pin] = out.source;
  }
  std::string text = "module " + wrapper + " (\n";
  for (size_t i = 0; i < ports.size(); ++i) {
    const NetPort& port = ports[i];
    text += std::string("    ") + (port.input ? "input  wire " : "output wire ") + port_range(port) + port.name +
            (i + 1 < ports.size() ? ",\n" : "\n");
  }
  text += ");\n  " + model + " fitted (\n";
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    auto connected = on_pin.find(pin);
    // `pin_ports` is indexed by the pin number itself, so it needs an entry for `pin_count` as
    // well as an unused one at 0.
    text += "      ." + pin_ports[static_cast<size_t>(pin)] + "(" +
            (connected != on_pin.end() ? connected->second : "") + ")" + (pin < device.pin_count ? ",\n" : "\n");
  }
  return text + "  );\nendmodule\n";
}

std::string proof_script(const std::vector<std::string>& sources, const std::string& top, const std::string& model_file,
                         const std::string& wrapper_file, const std::string& wrapper) {
  std::string script;
  for (const std::string& source : sources) script += "read_verilog -sv " + script_word(source) + "\n";
  script += "read_verilog " + script_word(model_file) + " " + script_word(wrapper_file) + "\n";
  script += "hierarchy -check\nproc\nopt_clean\n";
  // Outputs that the source leaves unknown (before a reset) are no difference.
  script += "miter -equiv -flatten -make_assert -ignore_gold_x " + top + " " + wrapper + " zedrax_miter\n";
  // The SAT pass works on a single module, so both designs are flattened into the miter first.
  script += "hierarchy -top zedrax_miter\nflatten\nopt\n";
  // Induction has two parts, a base case from the start and a step from an arbitrary state;
  // run_proof looks for the messages of both. Registers start undefined while inputs are held to
  // defined values, so the result does not lean on a power-up state. The depth is bounded by
  // `proof_steps`.
  script += "sat -prove-asserts -enable_undef -set-init-undef -set-def-inputs -tempinduct -seq 1 -maxsteps " +
            std::to_string(proof_steps) + "\n";
  return script;
}

Proof run_proof(const std::string& yosys, const std::vector<std::string>& sources, const std::string& top,
                const std::string& model_text, const std::string& wrapper_text, const std::string& wrapper,
                const std::string& work) {
  namespace fs = std::filesystem;
  fs::path model = fs::path(work) / "fitted_model.v";
  fs::path wrapped = fs::path(work) / "fitted.v";
  fs::path script = fs::path(work) / "proof.ys";
  fs::path log = fs::path(work) / "proof.log";
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before yosys opens them.
  std::ofstream(model, std::ios::binary) << model_text;
  std::ofstream(wrapped, std::ios::binary) << wrapper_text;
  std::ofstream(script, std::ios::binary) << proof_script(sources, top, model.string(), wrapped.string(), wrapper);
  Proof proof;
  ProgramRun run = run_program({yosys, "-s", script.string()}, log.string());
  proof.log = file_bytes(log.string());
  // Tells a script that broke off before the proof, say on a source yosys cannot read, from a
  // proof that ran without success.
  bool sat_ran = proof.log.find("Executing SAT pass") != std::string::npos;
  // Without -verify yosys says how the proof ended instead of stopping on a failure.
  if (run.started && run.status == 0 && proof.log.find("Induction step proven: SUCCESS") != std::string::npos) {
    proof.outcome = ProofOutcome::proven;
  } else if (!sat_ran) {
    proof.outcome = ProofOutcome::failed;
  } else if (proof.log.find("model found for base case: FAIL") != std::string::npos) {
    proof.outcome = ProofOutcome::differs;
  } else {
    // The SAT pass ran but gave neither a proof nor a counterexample, as when the step limit is
    // reached.
    proof.outcome = ProofOutcome::unproven;
  }
  return proof;
}
