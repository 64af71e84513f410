#include "compiler/equations.h"

// PLACEHOLDER: replaced by the equation compiler.
void compile_equations(const DeviceProfile&, Streams&, RunState&) {}
