// libFuzzer entry for design files; see design_input.h.
#include "fuzz/design_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_design_input(data, size);
  return 0;
}
