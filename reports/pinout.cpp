#include "reports/pinout.h"

// PLACEHOLDER: replaced by the pinout diagram.
void draw_pinout(const DeviceProfile&, Streams&, const DesignHeader&, const DesignText&) {}
