#include "jedec/standard_jedec.h"

#include <cstdio>

#include "jedec/fuse_list.h"

namespace {

constexpr const char* line_end = "\r\n";

// Header text copied into the note: a "*" would end the note's field and a
// control character could end the transmission, so each becomes a blank;
// trailing blanks are dropped.
std::string note_text(const char* text, int length) {
  std::string note;
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    note += (c < ' ' || c == '*' || c == 127) ? ' ' : static_cast<char>(c);
  }
  note.erase(note.find_last_not_of(' ') + 1);
  return note;
}

std::string first_header_line(const DesignHeader& header) {
  std::string line(header.family_code, 3);
  line.append(header.part_type, 5).append(header.line1_text, 72);
  return note_text(line.data(), static_cast<int>(line.size()));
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

std::string standard_jedec(const DeviceProfile& device, const DesignHeader& header, const FuseMap& map) {
  std::vector<bool> fuses = fuse_list(device, map);
  std::string file(1, jedec_stx);
  file.append(line_end);
  file.append("ZEDRAX BUILD FOR THE ").append(std::to_string(device.pin_count)).append("-PIN DEVICE, PART TYPE ");
  file.append(device.part_type, 5).append(line_end);
  file.append("DESIGN: ").append(first_header_line(header)).append(line_end);
  file.append("*").append(line_end);
  file.append("QP").append(std::to_string(device.pin_count)).append("*").append(line_end);
  file.append("QF").append(std::to_string(fuses.size())).append("*").append(line_end);
  file.append(header.security_requested ? "G1*" : "G0*").append(line_end);
  file.append("F0*").append(line_end);
  long address = 0;
  for (int length : fuse_line_lengths(device)) {
    file.append("L").append(decimal(address, device.jedec_address_digits)).append(" ");
    for (int i = 0; i < length; ++i) file += fuses[static_cast<size_t>(address + i)] ? '1' : '0';
    file.append("*").append(line_end);
    address += length;
  }
  file.append("C").append(hex4(fuse_checksum(fuses))).append("*").append(line_end);
  file += jedec_etx;
  file.append(hex4(transmission_checksum(file))).append(line_end);
  return file;
}
