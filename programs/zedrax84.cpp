// zedrax84: the assembler for the 84-pin device, part type 93K41.
#include "session/driver.h"

int main() { return run_program(zedrax84_profile()); }
