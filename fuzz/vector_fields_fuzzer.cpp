// libFuzzer entry for the V-field reader; see vector_fields_input.h. A check
// that fails is a finding, as a crash is.
#include <cstdio>
#include <cstdlib>

#include "fuzz/vector_fields_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = run_vector_fields_input(data, size);
  if (!problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    std::abort();
  }
  return 0;
}
