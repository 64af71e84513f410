/*
 * Chooses the pins that a generated table drives, pulses and checks, and fills the pin masks that
 * the search uses. The clock is picked before the term logic is built, since the logic is told
 * whether there is one, and the masks are then read off the roles that the logic gives. A pin that
 * shares its name with another is left out of all three choices.
 */
#include "sim/test_pins.h"

#include <cstring>
#include <string>

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"

namespace {

std::string name_of(const PinTable& pins, int pin) {
  std::string name(pins.pins[pin].name, 8);
  // A name of blanks starts at 8, its length, which substr accepts and turns into an empty string;
  // npos would throw.
  return name.substr(name.find_first_not_of(' ') == std::string::npos ? 8 : name.find_first_not_of(' '));
}

bool looks_like_clock(const PinTable& pins, int pin) {
  std::string name = name_of(pins, pin);
  return name.find("CLK") != std::string::npos || name.find("CLOCK") != std::string::npos;
}

bool is_supply(const PinTable& pins, int pin) {
  std::string name = name_of(pins, pin);
  return name == "GND" || name == "VCC";
}

}  // namespace

bool pin_has_own_name(const DeviceProfile& device, const PinTable& pins, int pin) {
  for (int other = 1; other <= device.pin_count; ++other) {
    if (other != pin && std::memcmp(pins.pins[other].name, pins.pins[pin].name, sizeof pins.pins[pin].name) == 0) {
      return false;
    }
  }
  return true;
}

int clock_pin(const DeviceProfile& device, const PinTable& pins, SetKinds kinds) {
  bool registered = false;
  for (int set = 1; set <= device.output_set_count; ++set) registered = registered || kinds.registered(set);
  if (!registered) return 0;
  int clock = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (is_output_pin(device, pin) || owns_input_column(device, pin) || !pin_has_own_name(device, pins, pin)) continue;
    // The first candidate is taken, and after that only a clock-like name replaces one that is
    // not: of A, CLK, CLOCK the result is CLK. A supply met first leaves `clock` at 0, so the next
    // candidate gets its turn.
    if (clock == 0 || (looks_like_clock(pins, pin) && !looks_like_clock(pins, clock))) {
      if (!is_supply(pins, pin)) clock = pin;
    }
  }
  return clock;
}

void choose_test_pins(TestContext& c) {
  const DeviceProfile& device = c.device;
  bool drivable[max_pins + 1] = {};
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (is_output_pin(device, pin) || !pin_has_own_name(device, c.pins, pin)) continue;
    if (owns_input_column(device, pin)) {
      drivable[pin] = true;
      c.out.input_pins.push_back(pin);
    }
  }
  c.out.clock_pin = clock_pin(device, c.pins, c.kinds);
  build_term_logic(device, c.map, c.kinds, drivable, c.out.clock_pin != 0, c.logic);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    PinRole role = c.logic.role[pin];
    c.may_drive[pin] = role == PinRole::input;
    c.may_drive_or_hold[pin] = role == PinRole::input || role == PinRole::state;
    c.any_level[pin] = role != PinRole::none;
    // Only a fixed pin gets a level here; the others stay at -1, unknown.
    if (role == PinRole::fixed) c.after_clock.level[pin] = c.logic.fixed_level[pin];
  }
  for (int row = 1; row <= device.rows; ++row) {
    if (row_in_use(device, c.map, row)) ++c.out.used_rows;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    bool used = false;
    for (int row : pair_rows(device, pin)) used = used || row_in_use(device, c.map, row);
    if (used && pin_has_own_name(device, c.pins, pin)) c.out.output_pins.push_back(pin);
  }
}
