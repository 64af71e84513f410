#include "reports/jedec.h"

// PLACEHOLDER: replaced by the JEDEC writer.
void write_jedec(const DeviceProfile&, Streams&, const DesignHeader&, const FuseMap&) {}
