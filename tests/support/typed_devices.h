#pragma once
// The two devices typed from their tables, for tests that evaluate fuses
// without the program's own device tables: the logic check and the simulator's
// tests.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "devices/device_profile.h"

struct TypedDevice {
  const DeviceProfile* program;  // only to run the interactive program
  const char* part_type;
  int pins;
  int columns;
  int rows;
  std::map<int, std::pair<int, int>> columns_of;  // pin -> (true column, complement column), from 1
  std::map<int, int> pair_low_row;                // first pin of a pair -> its lowest row
  std::map<int, int> partner;
  std::vector<std::vector<int>> sets;
  std::vector<int> polarity_order;  // output pins in the order of the polarity fuses
  int polarity_fuse;                // address of the first polarity fuse
  int steering_fuse;                // address of the first steering fuse
  int fuse_count;
  bool holds_bypass;  // the file has the output sets' bypass fuses
};

inline void typed_columns(TypedDevice& t, std::vector<int> pins, std::vector<int> true_columns, int offset) {
  for (size_t i = 0; i < pins.size(); ++i) t.columns_of[pins[i]] = {true_columns[i], true_columns[i] + offset};
}

inline void typed_pair(TypedDevice& t, int first, int low_row) {
  t.pair_low_row[first] = low_row;
  t.partner[first] = first + 1;
  t.partner[first + 1] = first;
}

inline const TypedDevice& typed40() {
  static const TypedDevice typed = [] {
    TypedDevice t{&zedrax40_profile(), "57K09", 40, 64, 128, {}, {}, {}, {}, {}, 8192, 8208, 8466, true};
    typed_columns(t, {1, 2, 3, 4}, {64, 60, 56, 52}, -1);
    typed_columns(t, {6, 7, 8, 9}, {50, 54, 58, 62}, -1);
    typed_columns(t, {11, 12, 13, 14}, {2, 6, 10, 14}, -1);
    typed_columns(t, {17, 18, 19, 20}, {16, 12, 8, 4}, -1);
    typed_columns(t, {21, 22, 23, 24}, {29, 25, 21, 17}, +1);
    typed_columns(t, {26, 27, 28, 29}, {19, 23, 27, 31}, +1);
    typed_columns(t, {31, 32, 33, 34}, {35, 39, 43, 47}, +1);
    typed_columns(t, {37, 38, 39, 40}, {45, 41, 37, 33}, +1);
    int pairs[][2] = {{17, 1}, {19, 17}, {21, 33}, {23, 49}, {37, 65}, {39, 81}, {1, 97}, {3, 113}};
    for (auto& p : pairs) typed_pair(t, p[0], p[1]);
    t.sets = {{17, 18, 19, 20, 21, 22, 23, 24}, {37, 38, 39, 40, 1, 2, 3, 4}};
    t.polarity_order = {17, 18, 19, 20, 21, 22, 23, 24, 37, 38, 39, 40, 1, 2, 3, 4};
    return t;
  }();
  return typed;
}

inline const TypedDevice& typed84() {
  static const TypedDevice typed = [] {
    TypedDevice t{&zedrax84_profile(), "93K41", 84, 128, 256, {}, {}, {}, {}, {}, 32768, 32800, 33312, false};
    typed_columns(t, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 6, 10, 14, 18, 22, 26, 30}, -1);
    typed_columns(t, {14, 15, 16, 17, 18, 19, 20, 21}, {4, 8, 12, 16, 20, 24, 28, 32}, -1);
    typed_columns(t, {22, 23, 24, 25, 26, 27, 28, 29}, {33, 37, 41, 45, 49, 53, 57, 61}, +1);
    typed_columns(t, {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50},
                  {35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95}, +1);
    typed_columns(t, {56, 57, 58, 59, 60, 61, 62, 63}, {65, 69, 73, 77, 81, 85, 89, 93}, +1);
    typed_columns(t, {64, 65, 66, 67, 68, 69, 70, 71}, {100, 104, 108, 112, 116, 120, 124, 128}, -1);
    typed_columns(t, {77, 78, 79, 80, 81, 82, 83, 84}, {98, 102, 106, 110, 114, 118, 122, 126}, -1);
    for (int e = 14; e <= 28; e += 2) typed_pair(t, e, 8 * e - 111);
    for (int e = 56; e <= 70; e += 2) typed_pair(t, e, 8 * e - 319);
    t.sets = {{14, 15, 16, 17, 18, 19, 20, 21},
              {22, 23, 24, 25, 26, 27, 28, 29},
              {56, 57, 58, 59, 60, 61, 62, 63},
              {64, 65, 66, 67, 68, 69, 70, 71}};
    for (int p = 14; p <= 29; ++p) t.polarity_order.push_back(p);
    for (int p = 56; p <= 71; ++p) t.polarity_order.push_back(p);
    return t;
  }();
  return typed;
}

inline bool is_output(const TypedDevice& t, int pin) { return t.partner.count(pin) != 0; }
