// libFuzzer entry for the JEDEC reader; see jedec_input.h. A round trip that
// fails is a finding, as a crash is.
#include <cstdio>
#include <cstdlib>

#include "fuzz/jedec_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = run_jedec_input(data, size);
  if (!problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    std::abort();
  }
  return 0;
}
