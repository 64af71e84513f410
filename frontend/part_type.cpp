#include "frontend/part_type.h"

#include <cstring>

int prepare_device(const DeviceProfile& device, RunState& run) {
  clear_fuse_map(run.fuses);
  clear_term_counts(run.tables);
  reset_scan(run.text, run.cursor, run.flags);
  if (std::memcmp(run.header.part_type, device.part_type, 5) != 0) return 0;
  bool scratch = true;
  scan_next(run.text, run.cursor, run.flags, scratch);
  return 1;
}
