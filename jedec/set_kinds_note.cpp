/*
 * Turns the output sets' kinds into the note text and back. Writer and reader share the opening,
 * the separators and the two kind words, so a written note reads back to the same bypass cells.
 */
#include "jedec/set_kinds_note.h"

namespace {

constexpr std::string_view combinatorial_word = "COMBINATORIAL";
constexpr std::string_view registered_word = "REGISTERED";

// Consumes word only on a full match; otherwise text stays put and the caller can try another
// word.
bool take(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::string set_kinds_note(const DeviceProfile& device, const FuseMap& map) {
  std::string note(set_kinds_note_opening);
  for (int set = 1; set <= device.output_set_count; ++set) {
    note += (set == 1 ? " " : ", ") + std::to_string(set) + " ";
    note += output_set(map, set).bypass ? combinatorial_word : registered_word;
  }
  return note;
}

bool read_set_kinds_note(std::string_view text, const DeviceProfile& device, FuseMap& map) {
  bool combinatorial[max_output_sets + 1] = {};
  if (!take(text, set_kinds_note_opening)) return false;
  for (int set = 1; set <= device.output_set_count; ++set) {
    // The blank after the number is part of the match, so "1 " does not accept "10 ".
    if (!take(text, set == 1 ? " " : ", ") || !take(text, std::to_string(set) + " ")) return false;
    combinatorial[set] = take(text, combinatorial_word);
    if (!combinatorial[set] && !take(text, registered_word)) return false;
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  if (!text.empty()) return false;
  // Cells are set only after the whole text has matched, which keeps the map unchanged on failure.
  for (int set = 1; set <= device.output_set_count; ++set) set_bypass(map, set, combinatorial[set]);
  return true;
}
