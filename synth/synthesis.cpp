/*
 * Takes Verilog sources through yosys, netlist reading, logic collapsing and planning, then tries
 * the devices in turn until one both fits the plan and can store the design text. Each step needs
 * the one before it, so the first failure sets the status and ends the run. The messages from
 * yosys are copied before that, so a failed run carries them too.
 */
#include "synth/synthesis.h"

#include "synth/fitter.h"
#include "synth/logic.h"
#include "synth/netlist.h"

SynthResult synthesise(const SynthRequest& request) {
  SynthResult result;
  YosysRun yosys = run_yosys(request.yosys, request.sources, request.top, request.work);
  result.messages = yosys.messages;
  if (!yosys.started) {
    result.status = yosys.not_found ? SynthStatus::no_yosys : SynthStatus::yosys_failed;
    result.why = yosys.why;
    return result;
  }
  if (yosys.failed) {
    result.status = SynthStatus::yosys_failed;
    return result;
  }
  auto refuse = [&](SynthError error) {
    result.status = SynthStatus::refused;
    result.error = std::move(error);
    return result;
  };
  Netlist netlist;
  std::string why;
  if (!read_netlist(yosys.netlist, request.top, netlist, why)) {
    return refuse({SynthErrorKind::unreadable_netlist, {}, {why}});
  }
  result.module = netlist.top;
  result.ports = netlist.ports;
  Logic logic;
  if (auto refused = collapse_netlist(netlist, logic)) return refuse(*refused);
  PinPlan plan;
  if (auto refused = plan_logic(std::move(logic), plan)) return refuse(*refused);
  DesignOrigin origin{netlist.top, request.sources, request.constraints_path, request.secure};
  std::optional<SynthError> refusal;
  for (const DeviceProfile* device : request.devices) {
    // Every device starts from a fresh copy of the plan, because fitting works on result.plan
    // itself.
    result.plan = plan;
    refusal = fit_plan(*device, request.constraints, result.plan);
    if (refusal) continue;
    StoredSize packed;
    std::optional<std::string> text = fitting_design_text(*device, result.plan, origin, packed);
    if (!text) {
      refusal =
          SynthError{SynthErrorKind::too_long, {}, {std::to_string(packed.characters), std::to_string(packed.lines)}};
      continue;
    }
    result.device = device;
    result.design = *text;
    return result;
  }
  // With several devices the refusal reported is that of the last one tried. The request must name
  // at least one device, since only the loop fills it.
  return refuse(*refusal);
}
