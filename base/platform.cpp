/*
 * Builds complete writes, file comparison and name shortening on the calls each system supplies.
 */
#include "base/platform.h"

bool write_bytes(int fd, const void* bytes, size_t count) {
  constexpr size_t chunk = 1 << 20;
  const char* at = static_cast<const char*>(bytes);
  size_t left = count;
  while (left > 0) {
    long n = write_some(fd, at, static_cast<int>(left < chunk ? left : chunk));
    // Zero bytes moved also counts as failure, or the loop could spin forever.
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  FileIdentity first, second;
  bool directory = false;
  if (!identify_entry(a.c_str(), first, directory) || !identify_entry(b.c_str(), second, directory)) return false;
  return first.device == second.device && first.inode == second.inode;
}

std::string temporary_name_part(const std::string& name) {
  constexpr size_t kept = 32;
  if (name.size() <= kept) return name;
  // name[end] is the first byte dropped; a two-byte character at indexes 31 and 32 moves the cut
  // back to 31.
  size_t end = kept;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}
