// zedrax40: the assembler for the 40-pin device, part type 57K09.
#include "session/driver.h"

int main() { return run_program(zedrax40_profile()); }
