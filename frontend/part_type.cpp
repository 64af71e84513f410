#include "frontend/part_type.h"

#include <cstring>

int prepare_device(const DeviceProfile& device, const DesignHeader& header, const DesignText& text, ScanCursor& cursor,
                   ScanFlags& flags) {
  reset_scan(text, cursor, flags);
  if (std::memcmp(header.part_type, device.part_type, 5) != 0) return 0;
  bool scratch = true;
  scan_next(text, cursor, flags, scratch);
  return 1;
}
