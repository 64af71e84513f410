#pragma once
// Reads a JEDEC fuse file back into the fuse map of its device: either the file
// the interactive programs write (in an output file after its page eject and with
// its padding, or as shown on the console) or a standard JEDEC transmission
// (STX, fields, ETX and the transmission checksum).

#include <string>
#include <string_view>
#include <vector>

#include "fuses/fuse_map.h"

enum class JedecForm { program_file, standard_file };

struct JedecContents {
  const DeviceProfile* device = nullptr;
  JedecForm form = JedecForm::standard_file;
  FuseMap fuses{};        // output_sets hold the bypass cells where the file has them
  bool security = false;  // the security fuse (G1)
  // The file says every output set's kind: the 40-pin fuse list's bypass
  // cells, or the kinds note of a device whose list holds none
  // (jedec/set_kinds_note.h). Then the map's bypass cells hold them (blown:
  // combinatorial); else they are all intact and say nothing.
  bool set_kinds_known = false;
  std::string header_line;  // the programs' J file: the design's first header line as it holds it
};

// What is wrong with a file, as a kind and the facts its kind's comment names
// (zedrax words it, cli/wording.h).
enum class JedecErrorKind : uint8_t {
  number_too_large,               // text: the digits
  field_contradicts,              // text: the field's letters; numbers: {the value given, the value before, its line}
  fuse_number_missing,            // an L field without its first fuse's number
  fuse_value_bad,                 // text: the character; numbers: {the L field's first fuse}
  fuse_beyond_devices,            // numbers: {the fuse}: beyond the last fuse of every device
  fuse_set_twice,                 // numbers: {the fuse}
  bit_field_bad,                  // text: the field's letter (G, F)
  count_missing,                  // text: the field's letters (QF, QP)
  checksum_field_bad,             // a C field that is not four hexadecimal digits
  q_field_unknown,                // a Q field other than QF, QP, QV
  field_unknown,                  // text: the field's letter
  no_field,                       // no "*" before the ETX
  field_unclosed,                 // the field before the ETX has no "*"
  transmission_checksum_missing,  // no four hexadecimal digits after the ETX
  transmission_checksum_wrong,    // numbers: {the checksum written, the checksum of the bytes}
  fuse_count_other_device,        // numbers: {QF}; device: the device of that count; other: the device given
  fuse_count_unknown,             // numbers: {QF}
  device_unknown,                 // numbers: {where the fuse list ends}
  fuse_beyond_device,             // numbers: {the fuse}; device
  pin_count_mismatch,             // numbers: {QP}; device
  fuse_unset,                     // numbers: {the fuse}
  fuse_checksum_wrong,            // numbers: {the C field's checksum, the checksum of the fuses}
  no_transmission,                // no STX and no device line of the programs' own file
  no_etx,                         // the file ends before the ETX
  set_kinds_note_bad,             // a note naming the output sets' kinds that is not of its form; device
  set_kinds_notes_differ,         // a second such note that says other kinds: numbers: {the first one's line}
};

// The line of the file (from 1; 0 for the file as a whole) and what is wrong there.
struct JedecError {
  JedecErrorKind kind = JedecErrorKind::no_transmission;
  int line = 0;
  std::string text;
  std::vector<long> numbers;
  const DeviceProfile* device = nullptr;
  const DeviceProfile* other = nullptr;
};

struct JedecRead {
  bool ok = false;
  JedecContents contents;
  JedecError error;
};

// What a file written from this compiled map holds: the map, its output sets'
// kinds in the bypass cells (the 84-pin file says them in a note).
JedecContents compiled_contents(const DeviceProfile& device, const FuseMap& map, bool security);

// Reads `bytes`. With a device given the file must be for it; without one the
// device follows from the file's fuse count (QF) or, failing that, from its last fuse.
JedecRead read_jedec(std::string_view bytes, const DeviceProfile* device);
