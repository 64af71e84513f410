#pragma once
// Verilog in, design file out: yosys's netlist collapsed into two-level logic,
// minimised, fitted to the device and written as a design file.

#include <optional>
#include <string>
#include <vector>

#include "devices/device_profile.h"
#include "synth/design_writer.h"
#include "synth/pin_constraints.h"
#include "synth/plan.h"
#include "synth/synth_error.h"
#include "synth/yosys_run.h"

struct SynthRequest {
  std::vector<const DeviceProfile*> devices;  // tried in turn: the design goes on the first it fits
  std::vector<std::string> sources;
  std::string top;  // empty: the module that yosys finds on top
  PinConstraints constraints;
  std::string constraints_path;
  bool secure = false;
  std::string yosys;  // the program to run
  std::string work;   // a scratch directory for yosys's files
};

enum class SynthStatus { done, no_yosys, yosys_failed, refused };

struct SynthResult {
  SynthStatus status = SynthStatus::done;
  std::string why;  // why yosys did not start or gave no netlist
  std::vector<YosysMessage> messages;
  std::optional<SynthError> error;
  const DeviceProfile* device = nullptr;  // the device it fits
  PinPlan plan;
  std::string module;
  std::vector<NetPort> ports;  // the top module's
  std::string design;          // the design file's text
};

SynthResult synthesise(const SynthRequest& request);
