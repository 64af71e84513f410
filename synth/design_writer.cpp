/*
 * Turns a fitted plan into the text of a design file. design_text writes the title and origin
 * lines, names every pin, lists the pins and then writes the equations, with term_words spelling
 * the product terms and fill_lines breaking them into lines. fitting_design_text tries the
 * readable layout first and then the packed one, measuring each with stored_size, which counts
 * only what is kept of the body. The plan must have its pins set already, since pin names and
 * equations are both ordered by pin.
 */
#include "synth/design_writer.h"

#include <algorithm>
#include <bit>
#include <set>

namespace {

constexpr size_t line_columns = 79;  // what the programs read of every line but the first
constexpr size_t title_columns = 80;

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string cut(std::string text, size_t columns) {
  if (text.size() > columns) text.resize(columns);
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Header line 1 asks for the security fuse with "SEC" in capitals anywhere in
// its title; a module name is written in lower case when it holds them, so
// that only --secure asks.
std::string title_line(const DeviceProfile& device, const DesignOrigin& origin) {
  std::string name = origin.module.find("SEC") != std::string::npos ? lower(origin.module) : origin.module;
  std::string line = cut(std::string("VQL") + device.part_type + " " + name, title_columns);
  // The title is cut to 73 columns before the 7 characters of " SECURE" go on, so a long module
  // name cannot push the request past column 80.
  return origin.secure ? cut(line, title_columns - 7) + " SECURE" : line;
}

// The name on every pin: the plan's, the clock's on the clock pin, NC and the
// pin number on the rest (with more "_" after NC where a port takes that name).
std::vector<std::string> pin_names(const DeviceProfile& device, const PinPlan& plan) {
  // Indexed by pin number, so entry 0 stays empty and is left out when the list is written.
  std::vector<std::string> names(static_cast<size_t>(device.pin_count + 1));
  std::set<std::string> taken;
  if (!plan.clock_source.empty()) {
    names[static_cast<size_t>(device.clock_pin)] = plan.clock_name;
    taken.insert(plan.clock_name);
  }
  for (const PlannedInput& in : plan.inputs) {
    if (in.pin == 0) continue;
    names[static_cast<size_t>(in.pin)] = in.name;
    taken.insert(in.name);
  }
  for (const PlannedOutput& out : plan.outputs) {
    names[static_cast<size_t>(out.pin)] = out.name;
    taken.insert(out.name);
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!names[static_cast<size_t>(pin)].empty()) continue;
    // Underscores go in after the NC until no port has the name: with ports NC7 and NC_7 on other
    // pins, pin 7 becomes NC__7. Two filler names cannot clash, as each ends in its own pin
    // number.
    std::string name = "NC" + std::to_string(pin);
    while (taken.count(name)) name.insert(2, "_");
    names[static_cast<size_t>(pin)] = name;
  }
  return names;
}

// Words into lines of at most `columns`, each line begun with `indent` but the first.
void fill_lines(const std::vector<std::string>& words, const std::string& first, const std::string& indent,
                std::string& text) {
  std::string line = first;
  for (const std::string& word : words) {
    // A line holding nothing but the indent counts as empty, so a word longer than the line is
    // written whole on a line of its own, with no blank line before it.
    bool fresh = line.empty() || line == indent;
    if (!fresh && line.size() + 1 + word.size() > line_columns) {
      text += line + "\n";
      line = indent;
      fresh = true;
    }
    line += (fresh ? "" : " ") + word;
  }
  if (!line.empty() && line != indent) text += line + "\n";
}

void write_pin_list(const std::vector<std::string>& names, DesignLayout layout, std::string& text) {
  std::vector<std::string> pins(names.begin() + 1, names.end());
  if (layout == DesignLayout::packed) {
    fill_lines(pins, "", "", text);
    return;
  }
  // The column width is the longest name plus one blank, and at least 7. The last name of a line
  // takes no padding, which frees one column: with width 8, (79 + 1) / 8 gives 10 names, and 10 *
  // 8 - 1 = 79 columns just fit. The clamp keeps one name a line even when a name is very long.
  size_t width = 7;
  for (const std::string& name : pins) width = std::max(width, name.size() + 1);
  size_t per_line = std::clamp<size_t>((line_columns + 1) / width, 1, 10);
  for (size_t i = 0; i < pins.size(); i += per_line) {
    std::string line;
    for (size_t k = i; k < std::min(pins.size(), i + per_line); ++k) {
      line += pins[k];
      if (k + 1 < std::min(pins.size(), i + per_line)) line.append(width - pins[k].size(), ' ');
    }
    text += line + "\n";
  }
}

// The literals of a term; the constant true, which has none, as a literal
// and its complement, two terms.
std::vector<std::vector<std::string>> term_words(const PinPlan& plan, const Cover& terms, const std::string& spare) {
  std::vector<std::vector<std::string>> words;
  for (Cube cube : terms) {
    if (cube.care == 0) {
      words.push_back({spare});
      words.push_back({"/" + spare});
      continue;
    }
    std::vector<std::string> literals;
    // Clearing the lowest set bit each time gives the literals in rising variable order: care
    // 0b1010 with value 0b0010 yields variable 1 plain and variable 3 with a slash.
    for (uint64_t left = cube.care; left != 0; left &= left - 1) {
      int v = std::countr_zero(left);
      bool positive = (cube.value >> v) & 1;
      literals.push_back((positive ? "" : "/") + plan.variable_name(v));
    }
    words.push_back(literals);
  }
  return words;
}

// A name that any equation may read, for the constant outputs: an input, else
// a registered output, else a pin of columns that no combinatorial set holds.
std::string spare_literal(const DeviceProfile& device, const PinPlan& plan, const std::vector<std::string>& names) {
  for (const PlannedInput& in : plan.inputs) {
    if (in.pin != 0) return in.name;
  }
  for (const PlannedOutput& out : plan.outputs) {
    if (out.registered) return out.name;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin) && !is_output_pin(device, pin)) return names[static_cast<size_t>(pin)];
  }
  return names[1];
}

void write_equation(const PlannedOutput& out, const std::vector<std::vector<std::string>>& terms, DesignLayout layout,
                    std::string& text) {
  std::string head = (out.inverted ? "/" : "") + out.name + (out.registered ? " := " : " = ");
  if (layout == DesignLayout::packed) {
    std::vector<std::string> words;
    for (size_t t = 0; t < terms.size(); ++t) {
      for (size_t l = 0; l < terms[t].size(); ++l) {
        // Operator and literal make one word, blank included, so a line break falls before an
        // operator and never between it and its literal.
        words.push_back((l == 0 ? (t == 0 ? "" : "+ ") : "* ") + terms[t][l]);
      }
    }
    // The first word follows the "=" on the equation's own line.
    words[0] = head + words[0];
    fill_lines(words, "", "", text);
    return;
  }
  for (size_t t = 0; t < terms.size(); ++t) {
    std::vector<std::string> words;
    for (size_t l = 0; l < terms[t].size(); ++l) words.push_back((l == 0 ? "" : "* ") + terms[t][l]);
    // Each term starts a new line, the first after the head and the others after a plus; literals
    // that overflow it continue on lines indented by six blanks.
    words[0] = (t == 0 ? head : "    + ") + words[0];
    fill_lines(words, "", "      ", text);
  }
}

}  // namespace

std::string design_text(const DeviceProfile& device, const PinPlan& plan, const DesignOrigin& origin,
                        DesignLayout layout) {
  std::string sources = joined(origin.sources);
  std::string text = title_line(device, origin) + "\n";
  text += "SYNTHESISED FROM VERILOG BY ZEDRAX SYNTH\n";
  text += cut("MODULE " + origin.module + " FROM " + sources, line_columns) + "\n";
  text += cut(origin.constraints.empty() ? std::string("PINS CHOSEN BY THE FITTER") : "PINS FROM " + origin.constraints,
              line_columns) +
          "\n";
  std::vector<std::string> names = pin_names(device, plan);
  write_pin_list(names, layout, text);
  text += "\n";
  std::string spare = spare_literal(device, plan, names);
  // Walking the pins on the outside puts the equations in pin order, whatever order the plan holds
  // its outputs in.
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    for (const PlannedOutput& out : plan.outputs) {
      if (out.pin == pin) write_equation(out, term_words(plan, out.terms, spare), layout, text);
    }
  }
  text += "\nDESCRIPTION\n";
  if (layout == DesignLayout::packed) return text + "MADE BY zedrax synth\n";
  std::vector<std::string> words{"MADE", "BY", "zedrax", "synth", "FROM"};
  for (const std::string& source : origin.sources) words.push_back(source);
  words.push_back("(TOP");
  words.push_back("MODULE");
  words.push_back(origin.module + ")");
  fill_lines(words, "", "", text);
  return text;
}

StoredSize stored_size(const std::string& text) {
  StoredSize size;
  size_t at = 0;
  for (int line = 0; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // The first four lines are the header and are not counted. A newline at the very end of the
    // text starts no further line, because the loop stops once `at` reaches the size.
    if (line >= 4) {
      std::string body = text.substr(at, end - at);
      body = body.substr(0, body.find(';') == std::string::npos ? body.size() : body.find(';') + 1);
      int kept = 0;
      bool blank = false;
      for (char c : body) {
        bool is_blank = c == ' ' || c == '\t';
        // Only the first blank of a run counts, tabs included: "a  b ;note" is cut to "a  b ;",
        // keeps 5 characters and adds 6 to the total with the line's extra blank.
        if (!(is_blank && blank)) ++kept;
        blank = is_blank;
      }
      size.characters += kept + 1;
      ++size.lines;
    }
    at = end + 1;
  }
  return size;
}

std::optional<std::string> fitting_design_text(const DeviceProfile& device, const PinPlan& plan,
                                               const DesignOrigin& origin, StoredSize& packed) {
  for (DesignLayout layout : {DesignLayout::readable, DesignLayout::packed}) {
    std::string text = design_text(device, plan, origin, layout);
    StoredSize size = stored_size(text);
    if (size.characters <= stored_character_limit && size.lines <= stored_line_limit) return text;
    // Overwritten by each layout that does not fit, so when nothing is returned it holds the size
    // of the packed text, the last one tried.
    packed = size;
  }
  return std::nullopt;
}
