#include "reports/svg_picture.h"

#include <algorithm>
#include <vector>

#include "reports/fuse_equations.h"
#include "reports/pin_names.h"

namespace {

// Layout, in pixels.
constexpr int margin = 20;
constexpr int title_height = 30;
constexpr int legend_height = 60;
constexpr int name_width = 90;  // pin names beside the package
constexpr int box_width = 24;   // the pin-number boxes
constexpr int box_height = 14;
constexpr int body_width = 100;
constexpr int pin_pitch = 20;
constexpr int package_width = 2 * name_width + 2 * box_width + body_width;
constexpr int package_gap = 40;  // between the package and the grid's row labels
constexpr int row_label_width = 70;
constexpr int column_label_height = 70;
constexpr int cell = 6;
constexpr int pair_gap = 6;      // between the blocks of 16 rows
constexpr int steering_gap = 6;  // between the array and the steering cells

int package_height(const DeviceProfile& device) { return (device.pin_count / 2 + 2) * pin_pitch; }
int grid_width(const DeviceProfile& device) { return (device.columns + 2) * cell + steering_gap; }
int grid_height(const DeviceProfile& device) {
  return device.rows * cell + (device.rows / rows_per_pair - 1) * pair_gap;
}
int content_height(const DeviceProfile& device) {
  return std::max(package_height(device), column_label_height + grid_height(device));
}
int picture_width(const DeviceProfile& device) {
  return margin + package_width + package_gap + row_label_width + grid_width(device) + margin;
}
int picture_height(const DeviceProfile& device) {
  return margin + title_height + content_height(device) + legend_height + margin;
}

int grid_left() { return margin + package_width + package_gap + row_label_width; }
int grid_top() { return margin + title_height + column_label_height; }
int column_x(int column) { return grid_left() + (column - 1) * cell; }
int steering_x(const DeviceProfile& device, int k) {
  return grid_left() + device.columns * cell + steering_gap + (k - 1) * cell;
}
int row_y(int row) { return grid_top() + (row - 1) * cell + (row - 1) / rows_per_pair * pair_gap; }

// ---- Roles and colours ----

enum class Role { unused, input, output };

struct Palette {
  const char* registered;
  const char* combinatorial;
  const char* not_recorded;
};
constexpr Palette set_colours[max_output_sets + 1] = {
    {"", "", ""},
    {"#e07b00", "#f5c27a", "#eba04a"},
    {"#2e9e4f", "#9fd8ad", "#67bb7e"},
    {"#8e44ad", "#d2a8e3", "#b07cc6"},
    {"#c0392b", "#eea59d", "#d76d63"},
};
constexpr const char* input_colour = "#5b8def";
constexpr const char* unused_colour = "#d0d0d0";
constexpr const char* intact_colour = "#222222";

const char* kind_colour(int set, OutputKind kind) {
  const Palette& p = set_colours[set];
  return kind == OutputKind::registered      ? p.registered
         : kind == OutputKind::combinatorial ? p.combinatorial
                                             : p.not_recorded;
}

const char* kind_word(OutputKind kind) {
  return kind == OutputKind::registered      ? "registered"
         : kind == OutputKind::combinatorial ? "combinatorial"
                                             : "kind not held";
}

// What the picture knows of every pin.
struct PinRoles {
  Role role[max_pins + 1] = {};
  int terms[max_pins + 1] = {};
};

PinRoles pin_roles(const JedecContents& contents, const FuseEquations& equations) {
  const DeviceProfile& device = *contents.device;
  PinRoles roles;
  for (const OutputTerms& output : equations.outputs) roles.terms[output.pin] = static_cast<int>(output.terms.size());
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    bool feeds =
        g.true_column != 0 && (equations.column_used[g.true_column] || equations.column_used[g.complement_column]);
    roles.role[pin] = roles.terms[pin] > 0 ? Role::output : feeds ? Role::input : Role::unused;
  }
  return roles;
}

const char* pin_colour(const JedecContents& contents, const PinRoles& roles, int pin) {
  switch (roles.role[pin]) {
    case Role::output:
      return kind_colour(contents.device->pins[pin].output_set, output_kind(contents, pin));
    case Role::input:
      return input_colour;
    case Role::unused:
      break;
  }
  return unused_colour;
}

// ---- SVG text ----

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class Svg {
 public:
  std::string out;

  void rect(int x, int y, int w, int h, const std::string& fill, const std::string& extra = "") {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"" + extra + "/>\n";
  }
  // `anchor`: start, middle or end; `rotate`: text read upwards from (x, y).
  void text(int x, int y, int size, const char* anchor, const std::string& content, bool rotate = false) {
    out += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"";
    if (rotate) out += " transform=\"rotate(-90 " + std::to_string(x) + " " + std::to_string(y) + ")\"";
    out.append(">").append(escaped(content)).append("</text>\n");
  }
};

std::string pin_tooltip(const JedecContents& contents, const PinRoles& roles, const PinTable* names, int pin) {
  std::string text = "pin " + std::to_string(pin);
  if (names) text.append(" ").append(listed_name(names, pin));
  const PinGeometry& g = contents.device->pins[pin];
  switch (roles.role[pin]) {
    case Role::output:
      text += ": output, set " + std::to_string(g.output_set) + ", " + kind_word(output_kind(contents, pin)) + ", " +
              std::to_string(roles.terms[pin]) + (roles.terms[pin] == 1 ? " product term" : " product terms") +
              ", polarity fuse " + (contents.fuses.output_polarity[pin] ? "blown" : "not blown");
      break;
    case Role::input:
      text += ": input";
      break;
    case Role::unused:
      text += g.true_column == 0 && g.output_set == 0 ? ": no fuse of the array" : ": unused";
      break;
  }
  return text;
}

void draw_package(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PinTable* names) {
  const DeviceProfile& device = *contents.device;
  int left = margin;
  int top = margin + title_height;
  int body_left = left + name_width + box_width;
  int height = package_height(device);
  svg.rect(body_left, top, body_width, height, "#f4f4f4", " stroke=\"#333\" stroke-width=\"2\"");
  svg.out += "<path d=\"M " + std::to_string(body_left + body_width / 2 - 10) + " " + std::to_string(top) +
             " a 10 10 0 0 0 20 0\"" + " fill=\"#fff\" stroke=\"#333\" stroke-width=\"2\"/>\n";
  svg.text(body_left + body_width / 2, top + 36, 12, "middle", device.part_type);
  int side = device.pin_count / 2;
  for (int r = 1; r <= side; ++r) {
    int y = top + r * pin_pitch + (pin_pitch - box_height) / 2;
    for (bool on_left : {true, false}) {
      int pin = on_left ? r : device.pin_count + 1 - r;
      int x = on_left ? left + name_width : body_left + body_width;
      svg.out += "<g><title>" + escaped(pin_tooltip(contents, roles, names, pin)) + "</title>\n";
      svg.rect(x, y, box_width, box_height, pin_colour(contents, roles, pin), " stroke=\"#333\"");
      svg.text(x + box_width / 2, y + 11, 9, "middle", std::to_string(pin));
      if (names) {
        svg.text(on_left ? x - 4 : x + box_width + 4, y + 11, 11, on_left ? "end" : "start", listed_name(names, pin));
      }
      svg.out += "</g>\n";
    }
  }
}

void draw_column_labels(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PinTable* names) {
  const DeviceProfile& device = *contents.device;
  int top = margin + title_height;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    if (g.true_column == 0) continue;
    int first = std::min(g.true_column, g.complement_column);
    svg.rect(column_x(first), top, 2 * cell, column_label_height - 2, pin_colour(contents, roles, pin),
             " opacity=\"0.35\"");
    for (bool true_column : {true, false}) {
      int column = true_column ? g.true_column : g.complement_column;
      svg.text(column_x(column) + cell - 1, grid_top() - 4, 6, "start", signal_name(names, pin, true_column), true);
    }
  }
  svg.text(steering_x(device, 1) + cell - 1, grid_top() - 4, 6, "start", "to odd pin", true);
  svg.text(steering_x(device, 2) + cell - 1, grid_top() - 4, 6, "start", "to even pin", true);
}

// The output of the row's pair that a steering cell connects: cell 1 the odd pin, cell 2 the even one.
int steering_pin(const DeviceProfile& device, int row, int k) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    int low = g.row_step == 1 ? g.first_row : g.first_row - (rows_per_pair - 1);
    if (g.row_step != 0 && row >= low && row < low + rows_per_pair && (pin % 2 == 1) == (k == 1)) return pin;
  }
  return 0;
}

void draw_grid(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PinTable* names) {
  const DeviceProfile& device = *contents.device;
  const FuseMap& map = contents.fuses;
  int array_width = device.columns * cell;
  int full_width = grid_width(device);
  for (int row = 1; row <= device.rows; ++row) {
    int y = row_y(row);
    if (!row_used(device, map, row)) {
      svg.rect(grid_left(), y, full_width, cell, "url(#unused-row)");
      continue;
    }
    svg.rect(grid_left(), y, array_width, cell,
             read_term(device, map, row).never_true ? "url(#never-true-row)" : "url(#used-row)");
    svg.rect(steering_x(device, 1), y, 2 * cell, cell, "url(#used-row)");
    for (int column = 1; column <= device.columns; ++column) {
      if (!and_cell(device, map, column, row)) svg.rect(column_x(column) + 1, y + 1, cell - 2, cell - 2, intact_colour);
    }
    for (int k = 1; k <= 2; ++k) {
      if (map.steering[row][k]) continue;
      svg.rect(steering_x(device, k) + 1, y + 1, cell - 2, cell - 2,
               pin_colour(contents, roles, steering_pin(device, row, k)));
    }
  }
  // Each block of 16 rows is labelled with its pair: the first output at the top,
  // where its terms begin, the second at the bottom.
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    if (g.row_step == 0) continue;
    std::string label = listed_name(names, pin);
    if (names) label += " (" + std::to_string(pin) + ")";
    svg.rect(grid_left() - 8, row_y(g.first_row), 5, cell, pin_colour(contents, roles, pin));
    svg.text(grid_left() - 11, row_y(g.first_row) + cell, 8, "end", label);
  }
}

struct LegendItem {
  std::string colour;
  std::string text;
};

void draw_legend(Svg& svg, const JedecContents& contents) {
  const DeviceProfile& device = *contents.device;
  std::vector<std::vector<LegendItem>> rows = {{{input_colour, "input"},
                                                {unused_colour, "unused pin"},
                                                {intact_colour, "intact cell (connected)"},
                                                {"url(#unused-row)", "unused row"}},
                                               {}};
  for (int set = 1; set <= device.output_set_count; ++set) {
    OutputKind kind = output_kind(contents, device.set_pins[set][0]);
    rows[1].push_back({kind_colour(set, kind), "set " + std::to_string(set) + " output, " + kind_word(kind)});
  }
  int y = margin + title_height + content_height(device) + 12;
  for (const auto& row : rows) {
    int x = margin;
    for (const LegendItem& item : row) {
      svg.rect(x, y, 12, 12, item.colour, " stroke=\"#333\"");
      svg.text(x + 18, y + 10, 11, "start", item.text);
      x += 210;
    }
    y += 22;
  }
}

// Backgrounds of the rows: the grid of a used row, the same tinted for a row that
// can never be true, and an unused row dimmed with every (intact) cell dotted.
const char* patterns =
    "<defs>\n"
    "<pattern id=\"used-row\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"6\" height=\"6\" fill=\"#ffffff\" stroke=\"#dddddd\" stroke-width=\"0.5\"/></pattern>\n"
    "<pattern id=\"never-true-row\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"6\" height=\"6\" fill=\"#fbe3e3\" stroke=\"#dddddd\" stroke-width=\"0.5\"/></pattern>\n"
    "<pattern id=\"unused-row\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"6\" height=\"6\" fill=\"#eeeeee\"/><rect x=\"2\" y=\"2\" width=\"2\" height=\"2\" "
    "fill=\"#bbbbbb\"/></pattern>\n"
    "</defs>\n";

}  // namespace

std::string svg_picture(const JedecContents& contents, const PinTable* names) {
  const DeviceProfile& device = *contents.device;
  FuseEquations equations = decode_fuse_equations(device, contents.fuses);
  PinRoles roles = pin_roles(contents, equations);
  Svg svg;
  std::string width = std::to_string(picture_width(device));
  std::string height = std::to_string(picture_height(device));
  svg.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
            "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"monospace\">\n";
  svg.out += patterns;
  svg.rect(0, 0, picture_width(device), picture_height(device), "#ffffff");
  svg.text(margin, margin + 16, 16, "start",
           std::to_string(device.pin_count) + "-pin device " + device.part_type + ", security fuse " +
               (contents.security ? "blown" : "not blown") + ", " + std::to_string(equations.rows_used) + " of " +
               std::to_string(device.rows) + " rows used");
  draw_package(svg, contents, roles, names);
  draw_column_labels(svg, contents, roles, names);
  draw_grid(svg, contents, roles, names);
  draw_legend(svg, contents);
  svg.out += "</svg>\n";
  return svg.out;
}
