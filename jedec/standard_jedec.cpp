/*
 * Assembles a standard JEDEC file as one string, from STX to the transmission checksum. The
 * overload for a compiled design gathers contents and notes and hands them to the general one.
 * Field order matters at the end: the fuse checksum follows the fuse list, and the transmission
 * checksum can be taken only once the ETX is in place.
 */
#include "jedec/standard_jedec.h"

#include <cstdio>

#include "jedec/fuse_list.h"
#include "jedec/set_kinds_note.h"

namespace {

constexpr const char* line_end = "\r\n";

// Text copied into a note: a "*" would end the field and a control character
// could end the transmission or a reader's line, and readers sum bytes above
// 7 bits differently into the transmission checksum; each becomes a blank.
// Trailing blanks are dropped.
std::string note_text(std::string_view text) {
  std::string note;
  // Where char is signed, bytes above 7 bits are negative and caught by the first test; where it
  // is unsigned, the second catches them.
  for (char c : text) note += (c < ' ' || c > '~' || c == '*') ? ' ' : c;
  // For a note of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  note.erase(note.find_last_not_of(' ') + 1);
  return note;
}

std::string decimal(long value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*ld", digits, value);
  return text;
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

}  // namespace

std::string first_header_line(const DesignHeader& header) {
  std::string line(header.family_code, 3);
  return line.append(header.part_type, 5).append(header.line1_text, 72);
}

std::string standard_jedec(const JedecContents& contents, const StandardJedecNotes& notes) {
  const DeviceProfile& device = *contents.device;
  std::vector<bool> fuses = fuse_list(device, contents.fuses);
  std::string file(1, jedec_stx);
  file.append("*").append(line_end);
  auto note = [&file](const std::string& text) {
    file.append("N ").append(note_text(text)).append("*").append(line_end);
  };
  note(std::string(notes.program));
  note(std::to_string(device.pin_count) + "-PIN DEVICE, PART TYPE " + std::string(device.part_type, 5));
  if (!notes.design_line.empty()) note("DESIGN: " + std::string(notes.design_line));
  // Written only when the fuse list has no bypass cells and the kinds are known; otherwise intact
  // cells would be passed off as registered sets.
  if (!device.jedec_bypass_line && contents.set_kinds_known) note(set_kinds_note(device, contents.fuses));
  file.append("QP").append(std::to_string(device.pin_count)).append("*").append(line_end);
  file.append("QF").append(std::to_string(fuses.size())).append("*").append(line_end);
  file.append(contents.security ? "G1*" : "G0*").append(line_end);
  file.append("F0*").append(line_end);
  long address = 0;
  // Each L field starts where the last one ended: lengths 40 and 40 give addresses 0, 40, then 80.
  for (int length : fuse_line_lengths(device)) {
    file.append("L").append(decimal(address, device.jedec_address_digits)).append(" ");
    for (int i = 0; i < length; ++i) file += fuses[static_cast<size_t>(address + i)] ? '1' : '0';
    file.append("*").append(line_end);
    address += length;
  }
  file.append("C").append(hex4(fuse_checksum(fuses))).append("*").append(line_end);
  file += jedec_etx;
  // The sum is made before its digits are appended, so it covers STX through ETX and not itself.
  file.append(hex4(transmission_checksum(file))).append(line_end);
  return file;
}

std::string standard_jedec(const DeviceProfile& device, const DesignHeader& header, const FuseMap& map,
                           std::string_view program) {
  return standard_jedec(compiled_contents(device, map, header.security_requested),
                        {program, first_header_line(header)});
}
