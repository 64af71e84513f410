/*
 * Reads JEDEC fuse files back in two ways. The strict way checks the frame and the transmission
 * checksum on the raw bytes, then cuts the text between STX and ETX at each "*" and hands the
 * fields in file order to one Reader. There the QF field sizes the fuse table and the L fields
 * fill it, so QF has to come first; the totals are compared after the last field. The lenient way
 * picks fuse lines out of mixed text and skips what does not fit.
 */
#include "support/jedec_reader.h"

#include <cctype>
#include <cstdio>

namespace {

bool is_space(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Reads digits from `at` and leaves `at` on the first character that is no digit of `base`. False
// means that there was no digit at all; `value` is then 0.
bool parse_number(const std::string& text, size_t& at, long& value, int base) {
  size_t start = at;
  value = 0;
  while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) {
    int digit = std::isdigit(static_cast<unsigned char>(text[at])) ? text[at] - '0' : std::toupper(text[at]) - 'A' + 10;
    // Letters pass the isxdigit test in base 10 too, so this stops "12A" at the A with value 12.
    if (digit >= base) break;
    value = value * base + digit;
    ++at;
  }
  return at > start;
}

// True only if the digits fill the whole text, so an empty text fails. `value` is overwritten even
// then.
bool whole_number(const std::string& text, long& value, int base = 10) {
  size_t at = 0;
  return parse_number(text, at, value, base) && at == text.size();
}

struct Reader {
  StrictJedec file;
  // -1 means that no C field was seen; a real checksum is never negative.
  long checksum_field = -1;
  long fuses_set = 0;

  // Keeps only the first problem, so later checks may go on and fail as a result of it without
  // hiding the cause. Returns false so that callers can return it directly.
  bool fail(const std::string& problem) {
    if (file.problem.empty()) file.problem = problem;
    return false;
  }

  // The address ends at the first non-digit, so a blank or line end must follow it: "L0008 01"
  // clears fuse 8 and blows fuse 9, while "L000801" is all address and fails for want of fuses.
  bool fuse_list(const std::string& field) {
    if (file.fuse_count == 0) return fail("L field before QF");
    size_t at = 1;
    long address = 0;
    if (!parse_number(field, at, address, 10)) return fail("L field without address: " + field);
    bool any = false;
    for (; at < field.size(); ++at) {
      char c = field[at];
      if (is_space(c)) continue;
      if (c != '0' && c != '1') return fail("bad fuse character in " + field.substr(0, 12));
      if (address >= file.fuse_count) return fail("fuse beyond QF at " + field.substr(0, 12));
      // -1 marks a fuse that no L field has set yet.
      if (file.fuses[address] != -1) return fail("fuse set twice: " + std::to_string(address));
      file.fuses[address++] = c - '0';
      ++fuses_set;
      any = true;
    }
    return any || fail("L field without fuses");
  }

  // Takes one field without its "*" and leading blanks; it must not be empty, since f[0] selects
  // the case.
  bool field(const std::string& f) {
    long value = 0;
    switch (f[0]) {
      case 'Q':
        if (f.size() > 1 && f[1] == 'P' && whole_number(f.substr(2), value)) {
          file.pins = static_cast<int>(value);
          return true;
        }
        // Zero is refused because a fuse_count of 0 stands for "no QF yet" in the checks here and
        // in fuse_list.
        if (f.size() > 1 && f[1] == 'F' && whole_number(f.substr(2), value) && value > 0) {
          if (file.fuse_count != 0) return fail("QF twice");
          file.fuse_count = value;
          file.fuses.assign(static_cast<size_t>(value), -1);
          return true;
        }
        return fail("unknown Q field " + f);
      case 'G':
        if (f != "G0" && f != "G1") return fail("bad G field " + f);
        file.security = f[1] - '0';
        return true;
      case 'F':
        if (f != "F0" && f != "F1") return fail("bad F field " + f);
        file.default_state = f[1] - '0';
        return true;
      case 'L': return fuse_list(f);
      case 'C':
        if (f.size() != 5 || !whole_number(f.substr(1), checksum_field, 16)) return fail("bad C field " + f);
        return true;
      case 'N':
        if (f.size() < 2 || f[1] != ' ') return fail("N field without a blank after N");
        file.notes.push_back(f.substr(2));
        return true;
      default: return fail("unknown field " + f.substr(0, 10));
    }
  }
};

}  // namespace

StrictJedec read_jedec_strictly(const std::string& bytes) {
  Reader r;
  if (bytes.empty() || bytes[0] != '\x02') {
    r.fail("no STX at the start");
    return r.file;
  }
  size_t etx = bytes.find('\x03');
  if (etx == std::string::npos) {
    r.fail("no ETX");
    return r.file;
  }
  long transmission = 0;
  // After ETX come exactly 6 bytes, four digits and CR LF, so the size is etx + 1 + 6.
  if (bytes.size() != etx + 7 || !whole_number(bytes.substr(etx + 1, 4), transmission, 16) ||
      bytes.compare(etx + 5, 2, "\r\n") != 0) {
    r.fail("ETX not followed by four hex digits and CR LF alone");
    return r.file;
  }
  // The sum covers STX and ETX themselves but not the digits after them, and is compared modulo
  // 65536.
  unsigned sum = 0;
  for (size_t i = 0; i <= etx; ++i) sum += static_cast<unsigned char>(bytes[i]);
  if ((sum & 0xFFFF) != transmission) r.fail("transmission checksum does not match");
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) r.fail("LF without CR");
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) r.fail("CR without LF");
    if (c == '\f' || c == '\x1a' || c == 0) r.fail("page eject, Ctrl-Z or NUL in the file");
  }
  std::string body = bytes.substr(1, etx - 1);
  size_t star = body.find('*');
  if (star == std::string::npos) {
    r.fail("no field");
    return r.file;
  }
  r.file.note = body.substr(0, star);
  size_t at = star + 1;
  // A field runs up to its "*". On a bad field the loop stops; the rest is not parsed, and the
  // first problem stands.
  for (size_t end; (end = body.find('*', at)) != std::string::npos; at = end + 1) {
    size_t start = at;
    while (start < end && is_space(body[start])) ++start;
    if (start == end) {
      r.fail("empty field");
      break;
    }
    if (!r.field(body.substr(start, end - start))) break;
  }
  for (; at < body.size(); ++at) {
    if (!is_space(body[at])) r.fail("text after the last field");
  }
  if (r.file.fuse_count == 0) r.fail("no QF field");
  // fuse_list refuses repeats and addresses beyond QF, so equal counts prove that no fuse was left
  // out.
  if (r.fuses_set != r.file.fuse_count) r.fail("not every fuse is set");
  unsigned fuse_sum = 0;
  for (size_t i = 0; i < r.file.fuses.size(); ++i) {
    // Eight fuses form a byte with the lowest address as bit 0: fuses 0, 3 and 9 blown give 1 + 8
    // + 2 = 11.
    if (r.file.fuses[i] == 1) fuse_sum += 1u << (i % 8);
  }
  if (r.checksum_field < 0) r.fail("no C field");
  if (r.checksum_field >= 0 && (fuse_sum & 0xFFFF) != r.checksum_field) r.fail("C field does not match the fuses");
  return r.file;
}

// Only lines ended by CR LF count. If two lines set the same address, the later one wins.
std::vector<int> j_file_fuses(const std::string& bytes) {
  std::vector<int> fuses;
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = bytes.substr(start, end - start);
    if (line.size() < 4 || line[0] != 'L' || line.back() != '*') continue;
    size_t at = 1;
    long address = 0;
    if (!parse_number(line, at, address, 10) || at >= line.size() || line[at] != ' ') continue;
    // Drops the blank after the address and the closing "*": "L0008 0110*" leaves "0110" for fuses
    // 8 to 11.
    std::string cells = line.substr(at + 1, line.size() - at - 2);
    if (cells.find_first_not_of("01") != std::string::npos) continue;
    if (fuses.size() < static_cast<size_t>(address) + cells.size()) fuses.resize(address + cells.size(), -1);
    for (size_t i = 0; i < cells.size(); ++i) fuses[address + i] = cells[i] - '0';
  }
  return fuses;
}
