/*
 * Reads pin constraints line by line: the comment is cut off, the rest is split into words, and a
 * set_io line is recorded as name, pin and line number. The first bad line ends the reading.
 */
#include "synth/pin_constraints.h"

#include <sstream>
#include <vector>

std::optional<SynthError> read_pin_constraints(const std::string& text, const std::string& file, PinConstraints& read) {
  read.file = file;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string content = line.substr(0, line.find('#'));
    std::istringstream words(content);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) {
      // Options of other flows (-pullup yes, -nowarn) say nothing about the pin.
      if (word[0] == '-' && fields.size() == 1) {
        // Only -nowarn stands alone; another option takes the next word with it as its value.
        if (word != "-nowarn") words >> word;
        continue;
      }
      fields.push_back(word);
    }
    if (fields.empty()) continue;
    SourcePlace place{file, number};
    // At most four digits, so that std::stoi below cannot overflow.
    bool number_given =
        fields.size() == 3 && fields[2].find_first_not_of("0123456789") == std::string::npos && fields[2].size() <= 4;
    if (fields[0] != "set_io" || !number_given) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      return SynthError{SynthErrorKind::constraint_syntax, place, {line}};
    }
    // A repeated name is refused even when it gives the same pin.
    if (read.pins.count(fields[1])) return SynthError{SynthErrorKind::constraint_twice, place, {fields[1]}};
    read.pins[fields[1]] = std::stoi(fields[2]);
    read.lines[fields[1]] = number;
  }
  return std::nullopt;
}
