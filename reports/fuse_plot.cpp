#include "reports/fuse_plot.h"

// PLACEHOLDER: replaced by the fuse plot.
void plot_fuses(const DeviceProfile&, Streams&, const DesignHeader&, const FuseMap&) {}
