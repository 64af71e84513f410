#pragma once
// Places a planned design on the device: the clock on the clock pin, inputs on
// pins that own input columns, registered outputs in output sets made
// registered and combinatorial ones in sets made combinatorial, every output
// pair within its rows, and every pin constraint kept.

#include <optional>

#include "devices/device_profile.h"
#include "synth/pin_constraints.h"
#include "synth/plan.h"

// Sets `pin` of every input and output of the plan (0 for an input that no
// term reads and no pin is left for).
std::optional<SynthError> fit_plan(const DeviceProfile& device, const PinConstraints& constraints, PinPlan& plan);

// The kinds an output set can be given.
enum class SetKind { unused, registered, combinatorial };
