// libFuzzer entry for the function-table reader; see table_input.h. A check
// that fails is a finding, as a crash is.
#include <cstdio>
#include <cstdlib>

#include "fuzz/table_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = run_table_input(data, size);
  if (!problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    std::abort();
  }
  return 0;
}
