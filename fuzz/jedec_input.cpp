/*
 * Reads a JEDEC file, writes its contents as a standard file, reads that and compares the two
 * readings, then writes once more and compares the bytes. Input that the first reading refuses is
 * no finding, but a refusal of the written file is.
 */
#include "fuzz/jedec_input.h"

#include <string_view>

#include "cli/wording.h"
#include "devices/known_devices.h"
#include "jedec/fuse_list.h"
#include "jedec/jedec_reader.h"
#include "jedec/standard_jedec.h"

namespace {

const DeviceProfile* forced_device(uint8_t selector) {
  // The remainder decides, so first bytes 1, 4 and 7 all force the 40-pin device.
  switch (selector % 3) {
    case 1: return &zedrax40_profile();
    case 2: return &zedrax84_profile();
    default: return nullptr;
  }
}

std::string differences(const JedecContents& first, const JedecContents& again) {
  // Returns at once, because the fuse comparison below lists both maps by the first device's
  // geometry.
  if (again.device != first.device) return "the device changed\n";
  std::string problem;
  if (fuse_list(*first.device, again.fuses) != fuse_list(*first.device, first.fuses)) problem += "the fuses changed\n";
  if (again.security != first.security) problem += "the security fuse changed\n";
  if (again.set_kinds_known != first.set_kinds_known) problem += "the bypass cells changed\n";
  if (again.form != JedecForm::standard_file) problem += "the standard file was not read as one\n";
  return problem;
}

}  // namespace

std::string run_jedec_input(const uint8_t* data, size_t size) {
  if (size < 1) return "";
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  JedecRead first = read_jedec(bytes, forced_device(data[0]));
  if (!first.ok) return "";
  StandardJedecNotes notes{"zedrax fuzz", first.contents.header_line};
  std::string written = standard_jedec(first.contents, notes);
  // No device is forced here, so the written file must identify its device by itself.
  JedecRead again = read_jedec(written, nullptr);
  if (!again.ok)
    return "the standard file written from what was read is refused: " + jedec_error_message(again.error) + "\n";
  std::string problem = differences(first.contents, again.contents);
  // The reader fills header_line only for the programs' own form, so it is carried over to give
  // both writings the same contents.
  again.contents.header_line = first.contents.header_line;
  if (standard_jedec(again.contents, notes) != written) problem += "the standard file written again differs\n";
  return problem;
}
