/*
 * Takes a design through its stages on one shared DesignState, where each stage works on what the
 * earlier ones left, so the load comes first, then the part type, the pin list and the equations.
 */
#include "compiler/compile_design.h"

#include "compiler/equations.h"
#include "frontend/loader.h"
#include "frontend/part_type.h"
#include "frontend/pin_list.h"

void load_design_file(const DeviceProfile& device, Streams& streams, DesignState& design) {
  clear_output_sets(design.fuses);
  clear_feedback_marks(design.tables);
  load_design(device, streams, design.header, design.text);
}

int start_compile(const DeviceProfile& device, DesignState& design) {
  clear_fuse_map(design.fuses);
  clear_term_counts(design.tables);
  return prepare_device(device, design.header, design.text, design.scan);
}

void compile_loaded_design(const DeviceProfile& device, Streams& streams, DesignState& design, CompileRecord* record) {
  // The fuse map and term counts are already cleared when a part type is refused here.
  if (start_compile(device, design) != 1) raise_design_error(design_error(DesignErrorKind::wrong_part_type));
  // True is no error: the compile then ends normally without the equations stage.
  bool skip_equations = read_pin_list(device, design.header, design.text, design.scan, design.pins);
  if (!skip_equations) compile_equations(device, streams, design, record);
}

void prepare_design(const DeviceProfile& device, Streams& streams, DesignState& design) {
  load_design_file(device, streams, design);
  // No record is passed, so it defaults to null.
  compile_loaded_design(device, streams, design);
}
