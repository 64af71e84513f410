#pragma once
// An evaluator of the device model written from the guide's statement of it,
// on the device tables typed in tests/support/typed_devices.h, for tests that
// check the simulator and the test generator without their own code: levels H,
// L, X of pins' names; rows read columns, outputs OR their steered rows, the
// polarity cell picks the sum or its complement.

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "support/typed_devices.h"

inline char inverted(char level) { return level == 'H' ? 'L' : level == 'L' ? 'H' : 'X'; }

class OwnModel {
 public:
  OwnModel(const TypedDevice& t, std::vector<int> fuses, std::set<int> registered)
      : t_(t), fuses_(std::move(fuses)), registered_(std::move(registered)) {
    for (auto& [pin, cols] : t.columns_of) {
      owner_[cols.first] = {pin, false};
      owner_[cols.second] = {pin, true};
    }
  }

  bool is_registered(int pin) const { return registered_.count(pin) != 0; }

  // An output's level from the levels that its columns read.
  char output(int pin, const std::map<int, char>& levels) const {
    int first = t_.pair_low_row.count(pin) ? pin : t_.partner.at(pin);
    int low = t_.pair_low_row.at(first);
    bool any_x = false;
    bool any_true = false;
    for (int row = low; row < low + 16; ++row) {
      if (fuses_[t_.steering_fuse + 2 * (row - 1) + (pin % 2 == 1 ? 0 : 1)]) continue;
      char r = row_level(row, levels);
      any_true |= r == 'H';
      any_x |= r == 'X';
    }
    char sum = any_true ? 'H' : any_x ? 'X' : 'L';
    bool polarity_blown = fuses_[t_.polarity_fuse + polarity_index(pin)];
    return polarity_blown ? sum : inverted(sum);
  }

 private:
  char row_level(int row, const std::map<int, char>& levels) const {
    std::set<int> true_read, complement_read;
    bool any_false = false;
    bool any_x = false;
    for (int column = 1; column <= t_.columns; ++column) {
      if (fuses_[t_.columns * (row - 1) + (column - 1)]) continue;
      auto [pin, complement] = owner_.at(column);
      (complement ? complement_read : true_read).insert(pin);
      auto found = levels.find(pin);
      char level = found == levels.end() ? 'X' : found->second;
      if (complement) level = inverted(level);
      any_false |= level == 'L';
      any_x |= level == 'X';
    }
    bool both_columns = false;  // of one pin: false whatever its level
    for (int pin : true_read) both_columns = both_columns || complement_read.count(pin) != 0;
    if (both_columns || any_false) return 'L';
    return any_x ? 'X' : 'H';
  }

  int polarity_index(int pin) const {
    for (size_t i = 0; i < t_.polarity_order.size(); ++i) {
      if (t_.polarity_order[i] == pin) return static_cast<int>(i);
    }
    throw std::runtime_error("no polarity fuse");
  }

  const TypedDevice& t_;
  std::vector<int> fuses_;
  std::set<int> registered_;
  std::map<int, std::pair<int, bool>> owner_;  // column -> pin, complement column
};
