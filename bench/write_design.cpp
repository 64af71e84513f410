// Writes a dense design of a device to standard output, for bench/session_cost:
// `write_design 40|84 [STORED_CHARS]`, the largest design when no size is given.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/dense_design.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (std::strcmp(argv[1], "40") != 0 && std::strcmp(argv[1], "84") != 0)) {
    std::fprintf(stderr, "usage: write_design 40|84 [STORED_CHARS]\n");
    return 2;
  }
  int chars = argc == 3 ? std::atoi(argv[2]) : largest_design_chars;
  if (chars <= 0 || chars > largest_design_chars) {
    std::fprintf(stderr, "write_design: the size is 1 to %d stored characters\n", largest_design_chars);
    return 2;
  }
  const DeviceProfile& device = std::strcmp(argv[1], "40") == 0 ? zedrax40_profile() : zedrax84_profile();
  std::string file = dense_design_file(device, chars);
  return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
}
