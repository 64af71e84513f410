/*
 * Builds one SVG document in memory that shows a fuse file's device as a package with coloured
 * pins and as a grid of its fuse cells. svg_picture decodes the cells into equations, derives each
 * pin's role from them and picks the pin names; the drawing functions then append their markup to
 * one shared Svg. They pass no positions to each other: each works out its own from the layout
 * constants and the small coordinate helpers, so a change to those moves the related parts
 * together.
 */
#include "reports/svg_picture.h"

#include <algorithm>
#include <vector>

#include "fuses/output_pairs.h"
#include "reports/fuse_equations.h"
#include "reports/pinout.h"

namespace {

// Layout, in pixels. Text is 11 px (names) or 10 px (numbers), readable at 1:1.
constexpr int margin = 20;
constexpr int title_height = 30;
constexpr int name_size = 11;
constexpr int number_size = 10;
constexpr int name_width = 150;  // pin names beside the package: up to 20 characters
constexpr int box_width = 24;    // the pin-number boxes
constexpr int box_height = 14;
constexpr int body_width = 100;
constexpr int pin_pitch = 20;
// With the sizes above: 300 for the names, 48 for the boxes and 100 for the body, 448 in all.
constexpr int package_width = 2 * name_width + 2 * box_width + body_width;
constexpr int package_gap = 30;         // between the package and the grid's row labels
constexpr int row_label_width = 180;    // "NAME (17)" beside a pin's first row
constexpr int band_label_height = 160;  // a pin's two columns, named upwards
constexpr int mark_height = 12;         // "/" over a complement column
constexpr int ruler_height = 18;        // column numbers
constexpr int column_header_height = band_label_height + mark_height + ruler_height;
constexpr int row_number_width = 30;
constexpr int cell = 8;
constexpr int pair_gap = 6;      // between the blocks of 16 rows
constexpr int steering_gap = 6;  // between the array and the steering cells
constexpr int number_every = 4;  // rows and columns numbered: 0, 4, 8, ...
constexpr int legend_height = 100;

// One pitch stays free above the first pin and one below the last: a 24-pin device takes 12 + 2
// pitches, 280 px.
int package_height(const DeviceProfile& device) { return (device.pin_count / 2 + 2) * pin_pitch; }
int grid_width(const DeviceProfile& device) { return device.columns * cell + steering_gap + 2 * cell; }
// The gaps lie between the blocks, so there is one fewer than blocks: at 16 rows a block, 160 rows
// take 160 * 8 + 9 * 6 = 1334 px.
int grid_height(const DeviceProfile& device) {
  return device.rows * cell + (device.rows / rows_per_pair - 1) * pair_gap;
}
// The package and the grid with its header stand side by side from the same top, so the taller one
// sets the height and the legend starts below both.
int content_height(const DeviceProfile& device) {
  return std::max(package_height(device), column_header_height + grid_height(device));
}
int picture_width(const DeviceProfile& device) {
  return margin + package_width + package_gap + row_label_width + grid_width(device) + row_number_width + margin;
}
int picture_height(const DeviceProfile& device) {
  return margin + title_height + content_height(device) + legend_height + margin;
}

// 20 + 448 + 30 + 180 = 678 px. picture_width adds up the same terms, so a part put in to the left
// of the grid has to go into both.
int grid_left() { return margin + package_width + package_gap + row_label_width; }
int grid_top() { return margin + title_height + column_header_height; }
// Columns, rows and steering cells count from 1 in these helpers, so column 1 begins at
// grid_left() itself; the numbers printed beside the grid are one lower.
int column_x(int column) { return grid_left() + (column - 1) * cell; }
int steering_x(const DeviceProfile& device, int k) {
  return grid_left() + device.columns * cell + steering_gap + (k - 1) * cell;
}
// The division comes before the multiplication, so the gap grows by whole blocks: at 16 rows a
// block, row 16 lies 120 px below the top and row 17 lies 128 + 6 = 134 px below it.
int row_y(int row) { return grid_top() + (row - 1) * cell + (row - 1) / rows_per_pair * pair_gap; }

// ---- Names ----

struct PictureNames {
  bool from_design = false;         // else every pin is named P and its number
  std::string word[max_pins + 1];   // the pin's name as the pin list writes it
  std::string shown[max_pins + 1];  // as its side of the package shows it
};

// A null design stands for a fuse map without one: both names of a pin become P and its number.
// With a design they come from pinout_names, so the picture agrees with the drawn pinout: an
// 18-character name on the left side loses its first four characters in `shown` but keeps them in
// `word`.
PictureNames picture_names(const DeviceProfile& device, const DesignState* design) {
  PictureNames names;
  if (design) {
    PinoutNames pinout = pinout_names(device, design->text);
    std::copy(std::begin(pinout.word), std::end(pinout.word), std::begin(names.word));
    std::copy(std::begin(pinout.shown), std::end(pinout.shown), std::begin(names.shown));
    names.from_design = true;
    return names;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) names.word[pin] = names.shown[pin] = "P" + std::to_string(pin);
  return names;
}

// ---- Roles and colours ----

enum class Role { unused, input, output };

// Each set in three tints of one hue: registered, combinatorial, kind not held
// in the file. Hues of a palette told apart also by readers with a colour
// deficiency; every fill keeps black text above 4.5:1 contrast.
struct Palette {
  const char* registered;
  const char* combinatorial;
  const char* not_recorded;
};
// Indexed by set number; entry 0 belongs to pins in no set and has empty colours. If
// max_output_sets grows, a row must be added here, since a missing one would be filled with null
// pointers that kind_colour hands on.
constexpr Palette set_colours[max_output_sets + 1] = {
    {"", "", ""},
    {"#e69f00", "#f7cf7f", "#edb845"},
    {"#009e73", "#8fd6bf", "#47ba99"},
    {"#cc79a7", "#e8bcd5", "#da9bbe"},
    {"#d55e00", "#f4a582", "#e38945"},
};
constexpr const char* input_colour = "#56b4e9";
constexpr const char* unused_colour = "#d0d0d0";
constexpr const char* intact_colour = "#222222";

// Needs a set from 1 up. A kind that is neither registered nor combinatorial falls through to the
// third tint, just as kind_word falls through to its third wording.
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

// The level an output drives while its sum is true: a blown polarity cell
// passes the sum, an intact one inverts it.
const char* level_word(const JedecContents& contents, int pin) {
  return polarity_blown(contents.fuses, pin) ? "high" : "low";
}

// What the picture knows of every pin.
struct PinRoles {
  // Indexed by pin number, like the two arrays below. The empty initialiser means Role::unused
  // because that enumerator comes first.
  Role role[max_pins + 1] = {};
  // Product terms in the pin's equation, 0 for a pin without one.
  int terms[max_pins + 1] = {};
  bool feeds[max_pins + 1] = {};  // a term reads one of its columns
};

// The term counts go in first because the roles are read from them. Having terms outweighs being
// read: a pin with three terms that another term also reads is an output with `feeds` set, and
// draw_column_header uses that flag to colour its columns.
PinRoles pin_roles(const JedecContents& contents, const FuseEquations& equations) {
  const DeviceProfile& device = *contents.device;
  PinRoles roles;
  for (const OutputTerms& output : equations.outputs) roles.terms[output.pin] = static_cast<int>(output.terms.size());
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    roles.feeds[pin] = pin_is_read(device, equations, pin);
    roles.role[pin] = roles.terms[pin] > 0 ? Role::output : roles.feeds[pin] ? Role::input : Role::unused;
  }
  return roles;
}

// Only a pin with terms gets its set's tint: a pin of a set that merely serves as an input is
// coloured as an input, and one that does neither is grey.
const char* pin_colour(const JedecContents& contents, const PinRoles& roles, int pin) {
  switch (roles.role[pin]) {
    case Role::output: return kind_colour(contents.device->pins[pin].output_set, output_kind(contents, pin));
    case Role::input: return input_colour;
    case Role::unused: break;
  }
  return unused_colour;
}

// A set none of whose outputs has a term.
bool set_unused(const DeviceProfile& device, const PinRoles& roles, int set) {
  for (int pin : device.set_pins[set]) {
    // A 0 among the set's pins is an empty place, not a pin, and must not index the roles.
    if (pin != 0 && roles.terms[pin] > 0) return false;
  }
  return true;
}

// A pin of a combinatorial set, with an equation or not: its columns carry no
// signal back into the array.
bool feedback_blocked(const JedecContents& contents, int pin) {
  // Set 0 means that the pin belongs to no output set; this test comes first so that output_kind
  // is asked only about pins of a set.
  return contents.device->pins[pin].output_set != 0 && output_kind(contents, pin) == OutputKind::combinatorial;
}

// ---- SVG text ----

std::string escaped(const std::string& text) {
  // The entities go to a separate string, so the ampersand that begins one is not read again and
  // escaped a second time.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Collects the document as one growing string. Elements are painted in the order they are added,
// so a later one covers an earlier one. Only the content given to text() is escaped; fills,
// anchors and `extra` go in as written and must already be valid in an attribute list.
class Svg {
 public:
  std::string out;

  // `extra` holds further attributes and has to begin with a blank, since it directly follows the
  // closing quote of the fill.
  void rect(int x, int y, int w, int h, const std::string& fill, const std::string& extra = "") {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"" + extra + "/>\n";
  }
  // `anchor`: start, middle or end; `rotate`: text read upwards from (x, y).
  void text(int x, int y, int size, const char* anchor, const std::string& content, bool rotate = false) {
    out += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\"";
    // The turn is about the text's own anchor point, so (x, y) stays the place where a "start"
    // text begins.
    if (rotate) out += " transform=\"rotate(-90 " + std::to_string(x) + " " + std::to_string(y) + ")\"";
    out.append(">").append(escaped(content)).append("</text>\n");
  }
  void line(int x1, int y1, int x2, int y2) {
    out += "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" + std::to_string(x2) +
           "\" y2=\"" + std::to_string(y2) + "\" stroke=\"#666\"/>\n";
  }
};

std::string pin_tooltip(const JedecContents& contents, const PinRoles& roles, const PictureNames& names, int pin) {
  std::string text = "pin " + std::to_string(pin);
  // Without a design the name is left out, as P7 would only repeat "pin 7".
  if (names.from_design) text.append(" ").append(names.word[pin]);
  const PinGeometry& g = contents.device->pins[pin];
  switch (roles.role[pin]) {
    case Role::output:
      text += ": output, set " + std::to_string(g.output_set) + ", " + kind_word(output_kind(contents, pin)) + ", " +
              std::to_string(roles.terms[pin]) + (roles.terms[pin] == 1 ? " product term" : " product terms") +
              ", polarity fuse " + (polarity_blown(contents.fuses, pin) ? "blown" : "not blown");
      break;
    case Role::input: text += ": input"; break;
    // A pin with neither columns nor an output set has no part in the array; the tip tells it
    // apart from one that could be used but is not.
    case Role::unused: text += g.true_column == 0 && g.output_set == 0 ? ": no fuse of the array" : ": unused"; break;
  }
  return text;
}

void draw_package(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PictureNames& names) {
  const DeviceProfile& device = *contents.device;
  int left = margin;
  int top = margin + title_height;
  int body_left = left + name_width + box_width;
  int height = package_height(device);
  svg.rect(body_left, top, body_width, height, "#f4f4f4", " stroke=\"#333\" stroke-width=\"2\"");
  // The notch: a half circle of radius 10 between two points on the body's top edge. Sweep flag 0
  // makes it dip into the body; 1 would bend it upwards out of it.
  svg.out += "<path d=\"M " + std::to_string(body_left + body_width / 2 - 10) + " " + std::to_string(top) +
             " a 10 10 0 0 0 20 0\"" + " fill=\"#fff\" stroke=\"#333\" stroke-width=\"2\"/>\n";
  svg.text(body_left + body_width / 2, top + 36, 12, "middle", device.part_type);
  int side = device.pin_count / 2;
  for (int r = 1; r <= side; ++r) {
    // Centres the 14 px box in its 20 px pitch, 3 px from either edge. As r starts at 1, the pitch
    // above the first pin stays free.
    int y = top + r * pin_pitch + (pin_pitch - box_height) / 2;
    for (bool on_left : {true, false}) {
      // Numbers run down the left side and up the right: with 24 pins, row 1 holds pins 1 and 24
      // and row 12 holds pins 12 and 13.
      int pin = on_left ? r : device.pin_count + 1 - r;
      int x = on_left ? left + name_width : body_left + body_width;
      // The group's title serves as the tip for everything inside it, so the box, the number, the
      // name and the level all go in before the group is closed at the end of the loop.
      svg.out += "<g><title>" + escaped(pin_tooltip(contents, roles, names, pin)) + "</title>\n";
      svg.rect(x, y, box_width, box_height, pin_colour(contents, roles, pin), " stroke=\"#333\"");
      svg.text(x + box_width / 2, y + 11, number_size, "middle", std::to_string(pin));
      if (names.from_design) {
        svg.text(on_left ? x - 4 : x + box_width + 4, y + 11, name_size, on_left ? "end" : "start", names.shown[pin]);
      }
      if (roles.role[pin] == Role::output) {
        int mark_x = on_left ? body_left + 4 : body_left + body_width - 4;
        svg.text(mark_x, y + 11, number_size, on_left ? "start" : "end", level_word(contents, pin));
      }
      svg.out += "</g>\n";
    }
  }
}

// Below the package: each output set with its kind and its outputs, each with
// its terms and the level it drives while one of them is true.
void draw_outputs(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PictureNames& names) {
  const DeviceProfile& device = *contents.device;
  int x = margin;
  int y = margin + title_height + package_height(device) + 30;
  svg.text(x, y, name_size + 1, "start", "Outputs: the level each drives while one of its terms is true");
  y += 22;
  for (int set = 1; set <= device.output_set_count; ++set) {
    bool unused = set_unused(device, roles, set);
    // The set's first pin stands for the whole set: its kind gives the heading's colour and
    // wording, even when that pin has no terms itself.
    OutputKind kind = output_kind(contents, device.set_pins[set][0]);
    svg.rect(x, y - 10, 12, 12, unused ? unused_colour : kind_colour(set, kind), " stroke=\"#333\"");
    svg.text(x + 18, y, name_size, "start",
             "set " + std::to_string(set) + ", " + (unused ? std::string("unused") : std::string(kind_word(kind))));
    y += 16;
    for (int pin : device.set_pins[set]) {
      // Pins without terms are passed over, so an unused set shows its heading line alone.
      if (pin == 0 || roles.role[pin] != Role::output) continue;
      std::string name = names.from_design ? names.word[pin].substr(0, 20) : names.word[pin];
      svg.text(x + 18, y, name_size, "start", std::to_string(pin));
      svg.text(x + 48, y, name_size, "start", name);
      svg.text(x + 200, y, name_size, "start",
               std::to_string(roles.terms[pin]) + (roles.terms[pin] == 1 ? " term" : " terms"));
      svg.text(x + 280, y, name_size, "start", std::string("active ") + level_word(contents, pin));
      y += 16;
    }
    y += 6;
  }
}

// Above the grid: each pin's two columns as one band, named upwards and
// coloured by what its columns carry, a "/" over the column that reads the
// name inverted, and the column numbers.
void draw_column_header(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PictureNames& names) {
  const DeviceProfile& device = *contents.device;
  int top = margin + title_height;
  int marks = top + band_label_height;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    // True column 0 marks a pin without columns in the array; there is no place for a band.
    if (g.true_column == 0) continue;
    bool blocked = feedback_blocked(contents, pin);
    // Grey is decided first: columns that carry no feedback, or that no term reads, stay grey even
    // when the pin is an output with many terms. Otherwise a pin of a set takes its own colour and
    // a pin of no set the input colour.
    const char* colour = blocked || !roles.feeds[pin] ? unused_colour
                         : g.output_set != 0          ? pin_colour(contents, roles, pin)
                                                      : input_colour;
    // Either column may be the lower one. The band is two cells wide from there, so it covers both
    // only because a pin's columns are neighbours.
    int first = std::min(g.true_column, g.complement_column);
    svg.rect(column_x(first), top, 2 * cell, band_label_height - 2, colour, " opacity=\"0.5\"");
    std::string label =
        (names.from_design ? std::to_string(pin) + " " : "") + names.word[pin] + (blocked ? " (no feedback)" : "");
    // The baseline lies 12 px into the 16 px band, because letters turned upwards rise to its
    // left.
    svg.text(column_x(first) + cell + 4, marks - 4, name_size, "start", label, true);
    svg.text(column_x(g.complement_column) + cell / 2, marks + mark_height - 2, number_size, "middle", "/");
  }
  int steering = steering_x(device, 1);
  svg.text(steering + cell + 4, marks - 4, name_size, "start", "steering", true);
  // Steering cell 1, on the left, is headed "o" and cell 2 "e", matching the k that draw_grid
  // passes to steering_x.
  svg.text(steering + cell / 2, marks + mark_height - 2, number_size, "middle", "o");
  svg.text(steering + cell + cell / 2, marks + mark_height - 2, number_size, "middle", "e");
  int ruler = marks + mark_height;
  for (int column = 1; column <= device.columns; ++column) {
    int x = column_x(column) + cell / 2;
    // Columns 1, 5 and 9 get a long tick and the numbers 0, 4 and 8; those between get a short
    // tick alone.
    bool numbered = (column - 1) % number_every == 0;
    svg.line(x, grid_top() - (numbered ? 5 : 2), x, grid_top());
    if (numbered) svg.text(x, ruler + number_size, number_size, "middle", std::to_string(column - 1));
  }
}

// Each row gets its background first and then a square for each intact cell, so a blown cell shows
// as bare background. The output labels follow in a pass of their own, since they go by pin and
// not by row.
void draw_grid(Svg& svg, const JedecContents& contents, const PinRoles& roles, const PictureNames& names) {
  const DeviceProfile& device = *contents.device;
  const FuseMap& map = contents.fuses;
  int array_width = device.columns * cell;
  int full_width = grid_width(device);
  for (int row = 1; row <= device.rows; ++row) {
    int y = row_y(row);
    if ((row - 1) % number_every == 0) {
      svg.text(grid_left() + full_width + 4, y + cell, number_size, "start", std::to_string(row - 1));
    }
    // An unused row is one pattern across the full width, the steering cells included. Leaving
    // here saves a square per intact cell and means that read_term is asked only about rows in
    // use.
    if (!row_in_use(device, map, row)) {
      svg.rect(grid_left(), y, full_width, cell, "url(#unused-row)");
      continue;
    }
    svg.rect(grid_left(), y, array_width, cell,
             never_true(read_term(device, map, row)) ? "url(#never-true-row)" : "url(#used-row)");
    svg.rect(steering_x(device, 1), y, 2 * cell, cell, "url(#used-row)");
    for (int column = 1; column <= device.columns; ++column) {
      // and_cell is false for an intact cell. One pixel left free on each side gives 6 px squares
      // at an 8 px step, so neighbours stay apart.
      if (!and_cell(device, map, column, row)) svg.rect(column_x(column) + 1, y + 1, cell - 2, cell - 2, intact_colour);
    }
    for (int k = 1; k <= 2; ++k) {
      // An intact steering cell connects the row to an output of its pair, so the square takes
      // that pin's colour and shows where the term goes; a blown one draws nothing.
      if (steering_blown(map, row, k)) continue;
      svg.rect(steering_x(device, k) + 1, y + 1, cell - 2, cell - 2,
               pin_colour(contents, roles, steering_pin(device, row, k)));
    }
  }
  // Each block of 16 rows is labelled with its pair: the first output at the top,
  // where its terms begin, the second at the bottom.
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!is_output_pin(device, pin)) continue;
    std::string label = names.word[pin] + (names.from_design ? " (" + std::to_string(pin) + ")" : "");
    // The row of the pin's first term, so that the label stands where its terms begin. The 5 px
    // bar in the pin's colour ends 3 px short of the grid, and the name ends 3 px short of the
    // bar.
    int first_row = term_row(device, pin, 1);
    svg.rect(grid_left() - 8, row_y(first_row), 5, cell, pin_colour(contents, roles, pin));
    svg.text(grid_left() - 11, row_y(first_row) + cell, name_size, "end", label);
  }
}

struct LegendItem {
  std::string colour;
  std::string text;
};

void draw_legend(Svg& svg, const JedecContents& contents, const PinRoles& roles) {
  const DeviceProfile& device = *contents.device;
  // The first legend row is the same for every device; the second starts empty and gets one entry
  // per output set in the loop below.
  std::vector<std::vector<LegendItem>> rows = {{{input_colour, "input"},
                                                {unused_colour, "unused pin"},
                                                {intact_colour, "intact cell (connected)"},
                                                {"url(#unused-row)", "unused row"},
                                                {"url(#never-true-row)", "row never true"}},
                                               {}};
  for (int set = 1; set <= device.output_set_count; ++set) {
    std::string name = "set " + std::to_string(set) + " outputs, ";
    // Tested before the kind, as in draw_outputs, so that a set without terms is grey in both
    // places whatever its kind.
    if (set_unused(device, roles, set)) {
      rows[1].push_back({unused_colour, name + "unused"});
      continue;
    }
    OutputKind kind = output_kind(contents, device.set_pins[set][0]);
    rows[1].push_back({kind_colour(set, kind), name + kind_word(kind)});
  }
  int y = margin + title_height + content_height(device) + 12;
  for (const auto& row : rows) {
    int x = margin;
    for (const LegendItem& item : row) {
      svg.rect(x, y, 12, 12, item.colour, " stroke=\"#333\"");
      svg.text(x + 18, y + 10, name_size, "start", item.text);
      // A fixed step keeps the entries of both rows in line under each other. A text starts 18 px
      // in, which leaves it 232 px before the next box.
      x += 250;
    }
    y += 22;
  }
  svg.text(margin, y + 10, name_size, "start",
           "Rows and columns are numbered from 0, as in the fuse plot. Above each pin's two columns: the pin and its "
           "name; \"/\" marks the column that reads it inverted.");
  // The last of the three lines on the page although it is added second: only the y offsets 10, 28
  // and 46 set their order.
  svg.text(margin, y + 46, name_size, "start",
           "Inside the package, beside an output: high or low, the level it drives while one of its terms is true.");
  svg.text(margin, y + 28, name_size, "start",
           "Steering cells: o connects the row to the odd-numbered pin of its pair, e to the even-numbered one.");
}

// Backgrounds of the rows: the grid of a used row, the same hatched for a row
// that can never be true, and an unused row dimmed with every (intact) cell dotted.
const char* patterns =
    "<defs>\n"
    "<pattern id=\"used-row\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"8\" height=\"8\" fill=\"#ffffff\" stroke=\"#dddddd\" stroke-width=\"0.5\"/></pattern>\n"
    "<pattern id=\"never-true-row\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"8\" height=\"8\" fill=\"#ffffff\" stroke=\"#dddddd\" stroke-width=\"0.5\"/>"
    "<path d=\"M 0 8 L 8 0\" stroke=\"#7a7a7a\" stroke-width=\"1\"/></pattern>\n"
    "<pattern id=\"unused-row\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"8\" height=\"8\" fill=\"#eeeeee\"/><rect x=\"3\" y=\"3\" width=\"2\" height=\"2\" "
    "fill=\"#bbbbbb\"/></pattern>\n"
    "</defs>\n";

}  // namespace

// contents.device must point to a profile, as it is dereferenced at once; design may be null. The
// steps build on each other: the roles need the decoded equations, and each drawing function needs
// the roles.
std::string svg_picture(const JedecContents& contents, const DesignState* design) {
  const DeviceProfile& device = *contents.device;
  FuseEquations equations = decode_fuse_equations(device, contents.fuses);
  PinRoles roles = pin_roles(contents, equations);
  PictureNames names = picture_names(device, design);
  Svg svg;
  std::string width = std::to_string(picture_width(device));
  std::string height = std::to_string(picture_height(device));
  // An assignment, not an append, so it has to come before anything else is added. The viewBox
  // repeats the width and height, which makes one unit one pixel at normal size and lets the
  // layout constants hold as written.
  svg.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
            "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"monospace\">\n";
  svg.out += patterns;
  // The white ground goes in ahead of all other shapes; added later, it would cover them.
  svg.rect(0, 0, picture_width(device), picture_height(device), "#ffffff");
  svg.text(margin, margin + 16, 16, "start",
           std::to_string(device.pin_count) + "-pin device " + device.part_type + ", security fuse " +
               (contents.security ? "blown" : "not blown") + ", " + std::to_string(equations.rows_used) + " of " +
               std::to_string(device.rows) + " rows used");
  draw_package(svg, contents, roles, names);
  draw_outputs(svg, contents, roles, names);
  draw_column_header(svg, contents, roles, names);
  draw_grid(svg, contents, roles, names);
  draw_legend(svg, contents, roles);
  svg.out += "</svg>\n";
  return svg.out;
}
