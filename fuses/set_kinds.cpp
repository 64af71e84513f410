/*
 * Derives the set kinds from the bypass cells; intact ones stay registered.
 */
#include "fuses/set_kinds.h"

SetKinds bypass_set_kinds(const DeviceProfile& device, const FuseMap& map) {
  SetKinds kinds;
  for (int set = 1; set <= device.output_set_count; ++set) {
    if (output_set(map, set).bypass) kinds.make_combinatorial(set);
  }
  return kinds;
}
