#include "frontend/part_type.h"

#include <cstring>

int prepare_device(const DeviceProfile& device, const DesignHeader& header, const DesignText& text, ScanState& scan) {
  reset_scan(text, scan);
  if (std::memcmp(header.part_type, device.part_type, 5) != 0) return 0;
  // The first step's ':=' mark belongs to no equation: the design keeps its own.
  bool combinatorial = scan.combinatorial;
  scan_next(text, scan);
  scan.combinatorial = combinatorial;
  return 1;
}
