#pragma once
// The largest design that fits: 9000 stored characters, every output pair at its
// 16 product terms, as many literals per term as the text allows. The compile
// benchmark compiles it; bench/session_cost runs whole sessions on it.

#include <string>

#include "devices/device_profile.h"

inline constexpr int largest_design_chars = 9000;

// The whole design file: four header lines, the pin list, the equations, each
// line ended by CR LF.
std::string largest_design_file(const DeviceProfile& device);
