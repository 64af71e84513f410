#pragma once
// The design file of a fitted plan: the four header lines, the pin list, one
// product term a line within the columns the programs read, the equations in
// pin order, and a description of where it came from.

#include <optional>
#include <string>
#include <vector>

#include "devices/device_profile.h"
#include "synth/plan.h"

struct DesignOrigin {
  std::string module;
  std::vector<std::string> sources;
  std::string constraints;  // the constraints file, empty when none
  bool secure = false;      // ask for the security fuse
};

// How the text is laid out: for reading, or packed so that a large design fits
// the stored text (several terms a line, single blanks, a short description).
enum class DesignLayout { readable, packed };

std::string design_text(const DeviceProfile& device, const PinPlan& plan, const DesignOrigin& origin,
                        DesignLayout layout);

// What the programs keep of a design text's body (after the four header lines):
// blanks collapsed, comments cut after their ";", a blank added to each line.
struct StoredSize {
  int characters = 0;
  int lines = 0;
};
StoredSize stored_size(const std::string& text);

inline constexpr int stored_character_limit = 9000;
inline constexpr int stored_line_limit = 350;

// The design text in the first layout that fits the stored limits; none when
// none does, with the smallest size in `packed`.
std::optional<std::string> fitting_design_text(const DeviceProfile& device, const PinPlan& plan,
                                               const DesignOrigin& origin, StoredSize& packed);
