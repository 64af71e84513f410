/*
 * Turns a decoded fuse map into the text of a Verilog module that has one port per device pin. The
 * entry function builds a ModelPlan holding port names, the clock pin, the decoded equations and
 * each pin's role, and the text helpers read it without changing it. The plan fills in order,
 * because roles depend on the clock and the equations, and the port list and output bodies depend
 * on the roles. Text grows from literal to term to sum to output, and the port list goes ahead of
 * the output bodies. The remaining public functions make or check legal Verilog names.
 */
#include "reports/verilog_model.h"

#include <algorithm>
#include <map>
#include <set>

#include "reports/fuse_equations.h"
#include "reports/pin_names.h"
#include "sim/test_generation.h"

namespace {

// Verilog-2005's reserved words and SystemVerilog's, which Verilator reads
// as keywords in every file.
const std::set<std::string>& reserved_words() {
  // Built on the first call and kept for the rest of the program, so callers can hold the returned
  // reference and later lookups cost only a search. The match is case-sensitive, as Verilog is:
  // "reg" is found, "REG" is not.
  static const std::set<std::string> words = {"accept_on",
                                              "alias",
                                              "always",
                                              "always_comb",
                                              "always_ff",
                                              "always_latch",
                                              "and",
                                              "assert",
                                              "assign",
                                              "assume",
                                              "automatic",
                                              "before",
                                              "begin",
                                              "bind",
                                              "bins",
                                              "binsof",
                                              "bit",
                                              "break",
                                              "buf",
                                              "bufif0",
                                              "bufif1",
                                              "byte",
                                              "case",
                                              "casex",
                                              "casez",
                                              "cell",
                                              "chandle",
                                              "checker",
                                              "class",
                                              "clocking",
                                              "cmos",
                                              "config",
                                              "const",
                                              "constraint",
                                              "context",
                                              "continue",
                                              "cover",
                                              "covergroup",
                                              "coverpoint",
                                              "cross",
                                              "deassign",
                                              "default",
                                              "defparam",
                                              "design",
                                              "disable",
                                              "dist",
                                              "do",
                                              "edge",
                                              "else",
                                              "end",
                                              "endcase",
                                              "endchecker",
                                              "endclass",
                                              "endclocking",
                                              "endconfig",
                                              "endfunction",
                                              "endgenerate",
                                              "endgroup",
                                              "endinterface",
                                              "endmodule",
                                              "endpackage",
                                              "endprimitive",
                                              "endprogram",
                                              "endproperty",
                                              "endsequence",
                                              "endspecify",
                                              "endtable",
                                              "endtask",
                                              "enum",
                                              "event",
                                              "eventually",
                                              "expect",
                                              "export",
                                              "extends",
                                              "extern",
                                              "final",
                                              "first_match",
                                              "for",
                                              "force",
                                              "foreach",
                                              "forever",
                                              "fork",
                                              "forkjoin",
                                              "function",
                                              "generate",
                                              "genvar",
                                              "global",
                                              "highz0",
                                              "highz1",
                                              "if",
                                              "iff",
                                              "ifnone",
                                              "ignore_bins",
                                              "illegal_bins",
                                              "implements",
                                              "implies",
                                              "import",
                                              "incdir",
                                              "include",
                                              "initial",
                                              "inout",
                                              "input",
                                              "inside",
                                              "instance",
                                              "int",
                                              "integer",
                                              "interconnect",
                                              "interface",
                                              "intersect",
                                              "join",
                                              "join_any",
                                              "join_none",
                                              "large",
                                              "let",
                                              "liblist",
                                              "library",
                                              "local",
                                              "localparam",
                                              "logic",
                                              "longint",
                                              "macromodule",
                                              "matches",
                                              "medium",
                                              "modport",
                                              "module",
                                              "nand",
                                              "negedge",
                                              "nettype",
                                              "new",
                                              "nexttime",
                                              "nmos",
                                              "nor",
                                              "noshowcancelled",
                                              "not",
                                              "notif0",
                                              "notif1",
                                              "null",
                                              "or",
                                              "output",
                                              "package",
                                              "packed",
                                              "parameter",
                                              "pmos",
                                              "posedge",
                                              "primitive",
                                              "priority",
                                              "program",
                                              "property",
                                              "protected",
                                              "pull0",
                                              "pull1",
                                              "pulldown",
                                              "pullup",
                                              "pulsestyle_ondetect",
                                              "pulsestyle_onevent",
                                              "pure",
                                              "rand",
                                              "randc",
                                              "randcase",
                                              "randsequence",
                                              "rcmos",
                                              "real",
                                              "realtime",
                                              "ref",
                                              "reg",
                                              "reject_on",
                                              "release",
                                              "repeat",
                                              "restrict",
                                              "return",
                                              "rnmos",
                                              "rpmos",
                                              "rtran",
                                              "rtranif0",
                                              "rtranif1",
                                              "s_always",
                                              "s_eventually",
                                              "s_nexttime",
                                              "s_until",
                                              "s_until_with",
                                              "scalared",
                                              "sequence",
                                              "shortint",
                                              "shortreal",
                                              "showcancelled",
                                              "signed",
                                              "small",
                                              "soft",
                                              "solve",
                                              "specify",
                                              "specparam",
                                              "static",
                                              "string",
                                              "strong",
                                              "strong0",
                                              "strong1",
                                              "struct",
                                              "super",
                                              "supply0",
                                              "supply1",
                                              "sync_accept_on",
                                              "sync_reject_on",
                                              "table",
                                              "tagged",
                                              "task",
                                              "this",
                                              "throughout",
                                              "time",
                                              "timeprecision",
                                              "timeunit",
                                              "tran",
                                              "tranif0",
                                              "tranif1",
                                              "tri",
                                              "tri0",
                                              "tri1",
                                              "triand",
                                              "trior",
                                              "trireg",
                                              "type",
                                              "typedef",
                                              "union",
                                              "unique",
                                              "unique0",
                                              "unsigned",
                                              "until",
                                              "until_with",
                                              "untyped",
                                              "use",
                                              "uwire",
                                              "var",
                                              "vectored",
                                              "virtual",
                                              "void",
                                              "wait",
                                              "wait_order",
                                              "wand",
                                              "weak",
                                              "weak0",
                                              "weak1",
                                              "while",
                                              "wildcard",
                                              "wire",
                                              "with",
                                              "within",
                                              "wor",
                                              "xnor",
                                              "xor"};
  return words;
}

// The ranges are spelled out so that the locale has no say and a byte outside ASCII, which may be
// a negative char, simply fails. A character that takes two bytes in UTF-8 therefore becomes two
// underscores in the callers that replace failing bytes.
bool identifier_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// A first character may be a letter or an underscore; digits and $ are legal only from the second
// position on.
bool identifier_start(char c) { return identifier_char(c) && !(c >= '0' && c <= '9') && c != '$'; }

// The first three values go to pins that are not outputs, the last two to output pins. The role
// decides how a port is declared and how its output is driven, so both places must read the same
// stored value.
enum class PinRole { input, clock, unread, combinatorial, registered };

// Everything the text helpers need for one model. The two references are not owned, so the source
// and its device must outlive the plan. The vectors ports and roles are indexed by pin number,
// which leaves element 0 unused, and a clock of 0 means that no pin clocks the registers.
struct ModelPlan {
  const VerilogModelSource& source;
  const DeviceProfile& device;
  std::vector<std::string> ports;
  int clock = 0;
  FuseEquations equations;
  std::vector<PinRole> roles;
};

// The kind belongs to the output set, not to the single pin, so all pins of one set get the same
// answer.
bool set_is_combinatorial(const ModelPlan& plan, int pin) {
  return plan.source.kinds.combinatorial(plan.device.pins[pin].output_set);
}

// Needs plan.clock and plan.equations to be filled already, but does not look at plan.roles, which
// is being built from its results.
PinRole role_of(const ModelPlan& plan, int pin) {
  if (is_output_pin(plan.device, pin)) {
    // Outputs are settled first, so an output pin is never reported as a clock, an input or
    // unread, even when its level feeds back into the array.
    return set_is_combinatorial(plan, pin) ? PinRole::combinatorial : PinRole::registered;
  }
  // Tested before the read check, so a clock pin that also appears in product terms is still
  // labelled as the clock.
  if (pin == plan.clock) return PinRole::clock;
  return pin_is_read(plan.device, plan.equations, pin) ? PinRole::input : PinRole::unread;
}

std::string role_text(PinRole role) {
  switch (role) {
    case PinRole::input: return "input";
    case PinRole::clock: return "clock of the registered outputs";
    case PinRole::unread: return "read by no product term";
    case PinRole::combinatorial: return "combinatorial output";
    case PinRole::registered: return "registered output";
  }
  // Reached only by a value outside the enum; the switch covers each named role.
  return "";
}

// A literal as the column reads it: a combinatorial output's columns read x,
// since that set has no path back into the array.
std::string literal_text(const ModelPlan& plan, const FuseLiteral& literal) {
  // The x is written in place of the port name, so the rest of the term still counts: in Verilog
  // 1'bx & 0 is 0, while 1'bx & 1 is x. A registered output falls through to the next line and is
  // read by its port name like an input.
  if (is_output_pin(plan.device, literal.pin) && set_is_combinatorial(plan, literal.pin)) return "1'bx";
  // A high literal on port A gives "A", a low one gives "~A". The ~ binds tighter than &, so no
  // parentheses are needed.
  return (literal.high ? "" : "~") + plan.ports[static_cast<size_t>(literal.pin)];
}

std::string term_text(const ModelPlan& plan, const FuseTerm& term) {
  // Both columns of a pin make a row false whatever the pin's level, x included.
  if (never_true(term)) return "1'b0";
  // An AND over no literals is true, so a row without connections holds its whole sum at 1.
  if (term.literals.empty()) return "1'b1";
  std::string text;
  for (const FuseLiteral& literal : term.literals) {
    if (!text.empty()) text += " & ";
    text += literal_text(plan, literal);
  }
  return text;
}

// Gives the comment that follows a term, without a line end, which sum_text adds. The term's row
// counts from 1 and the note from 0, so a term with row 1 is noted as "// row 0".
std::string term_note(const ModelPlan& plan, const FuseTerm& term) {
  std::string note = "// row " + std::to_string(term.row - 1);
  if (never_true(term)) {
    // Looks for two neighbouring literals on the same pin, so it relies on both columns of a pin
    // standing side by side in the list. Only the first such pin is named, and if no neighbours
    // match the note keeps just the row number. Writing the bound as i + 1 avoids the unsigned
    // wrap that size() - 1 would give for an empty list.
    for (size_t i = 0; i + 1 < term.literals.size(); ++i) {
      if (term.literals[i].pin == term.literals[i + 1].pin) {
        return note + ": holds both columns of " + plan.ports[static_cast<size_t>(term.literals[i].pin)] +
               ", never true";
      }
    }
  }
  if (term.literals.empty()) note += ": connects no input, always true";
  return note;
}

// The sum of products after `lead` ("assign Y = "), one term a line, each
// line's row in a comment, the comments in one column; inverted when the
// polarity cell is intact.
std::string sum_text(const ModelPlan& plan, const OutputTerms& output, const std::string& lead) {
  // A blown cell passes the sum through as it stands; an intact one wraps the whole sum in ~( ),
  // so the inversion applies after the OR and not to the first term alone.
  std::string open = output.polarity_blown ? "" : "~(";
  std::string close = output.polarity_blown ? "" : ")";
  // An OR over no terms is 0. With a blown polarity cell the output is therefore constant 0, and
  // with an intact one it is ~(1'b0), which is 1.
  if (output.terms.empty()) return lead + open + "1'b0" + close + ";  // no product term\n";
  std::vector<std::string> lines;
  size_t width = 0;
  // Later lines start with spaces as wide as the lead and the opening bracket. For "  assign Y = "
  // with "~(" that is 13 + 2 = 15 spaces, then "| " takes the two columns that the first line
  // leaves blank, so the terms line up.
  std::string indent(lead.size() + open.size(), ' ');
  for (size_t k = 0; k < output.terms.size(); ++k) {
    bool last = k + 1 == output.terms.size();
    // The terms stand without parentheses because & binds tighter than | in Verilog. The closing
    // bracket and semicolon go on the last line here, before the padding, since anything added
    // after the row note would become part of that comment.
    lines.push_back((k == 0 ? lead + open + "  " : indent + "| ") + term_text(plan, output.terms[k]) +
                    (last ? close + ";" : ""));
    width = std::max(width, lines.back().size());
  }
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Padding needs a second pass because the widest line is known only once all are built. Lines
    // of 20 and 26 characters both become 28, so the widest still has two spaces before its note.
    lines[k].resize(width + 2, ' ');
    text += lines[k] + term_note(plan, output.terms[k]) + "\n";
  }
  return text;
}

// Writes a heading comment and then one of three bodies: a continuous assignment, a constant x, or
// a clocked block. It reads plan.roles, which must be complete by then. Its choice between assign
// and always has to match the wire or reg that port_text declares, since Verilog-2005 lets a
// procedural block drive only a variable and a continuous assignment only a net.
std::string output_text(const ModelPlan& plan, const OutputTerms& output) {
  const std::string& port = plan.ports[static_cast<size_t>(output.pin)];
  PinRole role = plan.roles[static_cast<size_t>(output.pin)];
  std::string text = "\n  // pin " + std::to_string(output.pin) + " " + listed_name(plan.source.names, output.pin) +
                     ": " + (role == PinRole::registered ? "registered" : "combinatorial") + ", polarity cell " +
                     (output.polarity_blown ? "blown" : "intact") + ", " + std::to_string(output.terms.size()) +
                     (output.terms.size() == 1 ? " product term\n" : " product terms\n");
  // Decided before the clock is looked at, so combinatorial outputs keep their logic on a device
  // where no pin can serve as clock.
  if (role == PinRole::combinatorial) return text + sum_text(plan, output, "  assign " + port + " = ");
  if (plan.clock == 0) return text + "  assign " + port + " = 1'bx;  // no pin can clock it\n";
  // The body is a single statement, so it needs no begin and end. The nonblocking <= matters when
  // registers feed each other: each output clocked on the same edge sees the values from before
  // the edge, whatever order the blocks run in. A reg starts as x in Verilog, which is why these
  // outputs are unknown until the first edge.
  return text + "  always @(posedge " + plan.ports[static_cast<size_t>(plan.clock)] + ")\n" +
         sum_text(plan, output, "    " + port + " <= ");
}

std::string port_text(const ModelPlan& plan, int pin) {
  PinRole role = plan.roles[static_cast<size_t>(pin)];
  // A registered output is declared reg only if there is a clock; without one output_text drives
  // it with assign, which needs a wire. The three texts are padded to 12 characters each, so the
  // port names begin in the same column.
  std::string kind = role == PinRole::registered && plan.clock != 0 ? "output reg  "
                     : is_output_pin(plan.device, pin)              ? "output wire "
                                                                    : "input  wire ";
  // The last pin gets no comma, because a Verilog port list may not end in one. The comparison
  // assumes ports are written in pin order up to pin_count.
  std::string text = "    " + kind + plan.ports[static_cast<size_t>(pin)] + (pin < plan.device.pin_count ? "," : "");
  // Pads to 30 columns, but always by at least one space. "    input  wire CLK," is 20 characters
  // and grows to 30, while a declaration of 35 characters becomes 36 and pushes its comment to the
  // right.
  text.resize(std::max<size_t>(text.size() + 1, 30), ' ');
  return text + "// pin " + std::to_string(pin) + " " + listed_name(plan.source.names, pin) + ": " + role_text(role) +
         "\n";
}

}  // namespace

// Checks only and changes nothing. "a$1" passes; an empty text, "1a", "$a" and "reg" are refused.
// The empty test must come first, since the next one reads text[0].
bool is_verilog_identifier(const std::string& text) {
  if (text.empty() || !identifier_start(text[0])) return false;
  if (!std::all_of(text.begin(), text.end(), identifier_char)) return false;
  return reserved_words().count(text) == 0;
}

// Makes any text a legal identifier: "my-part" gives "my_part", "16L8" gives "_16L8", an empty
// text gives "_" and "reg" gives "reg_". Different texts can end up the same, as "a-b" and "a b"
// do, so a caller that needs unique names must separate them itself.
std::string verilog_identifier(const std::string& text) {
  std::string name = text;
  for (char& c : name) {
    if (!identifier_char(c)) c = '_';
  }
  // A leading $ survives the replacement above because it is legal inside a name, so it is caught
  // here: "$x" becomes "_$x".
  if (name.empty() || !identifier_start(name[0])) name.insert(0, "_");
  // Comes last so that it judges the finished name. One underscore is enough, as no word in the
  // list ends in one.
  if (reserved_words().count(name) != 0) name += "_";
  return name;
}

// The result is indexed by pin number and has pin_count + 1 elements, with element 0 left empty.
// The names are legal, unique and free of reserved words, so they can go straight into the port
// list and the expressions.
std::vector<std::string> verilog_port_names(const DeviceProfile& device, const PinTable* names) {
  std::vector<std::string> ports(static_cast<size_t>(device.pin_count) + 1);
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    bool polarity;
    std::string name = pin_name(names, pin, &polarity);
    for (char& c : name) {
      if (!identifier_char(c)) c = '_';
    }
    // Marks a pin whose polarity comes back false, so OE turns into OE_n. This runs before the
    // empty-name test below, which then sees the suffix as part of the name.
    if (!polarity) name += "_n";
    if (name.empty() || !identifier_start(name[0])) name.insert(0, "_");
    ports[static_cast<size_t>(pin)] = name;
  }
  // Clashes, and words of the language, take the pin number until every name is
  // unique: a name grown so may meet another, which grows in turn.
  for (bool changed = true; changed;) {
    changed = false;
    // Counted afresh for each pass and not updated during it. All holders of a shared name
    // therefore still see a count above 1, even after the first of them has been renamed.
    std::map<std::string, int> uses;
    for (int pin = 1; pin <= device.pin_count; ++pin) ++uses[ports[static_cast<size_t>(pin)]];
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      std::string& name = ports[static_cast<size_t>(pin)];
      // A reserved word grows even when one pin alone uses it: "reg" on pin 4 becomes "reg_4".
      if (uses[name] > 1 || reserved_words().count(name) != 0) {
        name += "_" + std::to_string(pin);
        changed = true;
      }
    }
  }
  return ports;
}

// Takes the last path component, drops its last extension and makes the rest legal:
// "out/my-part.v1.jed" gives "my_part_v1". Both slash styles separate directories on every
// platform. A path that ends in a separator leaves an empty name, which becomes "_".
std::string module_name_for(const std::string& path) {
  size_t start = path.find_last_of("/\\");
  std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
  size_t dot = name.find_last_of('.');
  // The directory is already cut off, so a dot in a folder name has no effect. A dot in first
  // place is not taken as the start of an extension: ".fuses" stays whole and becomes "_fuses".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return verilog_identifier(name);
}

// Without a pin table the question is put to clock_pin with a numbered one, so names may be null
// here. The model reads a result of 0 as no clock.
int model_clock_pin(const DeviceProfile& device, const PinTable* names, SetKinds kinds) {
  return clock_pin(device, names ? *names : numbered_pin_table(device), kinds);
}

// The device and map pointers are followed without a check and must not be null, while names may
// be. The module name is written as given, so it should already satisfy is_verilog_identifier;
// verilog_identifier and module_name_for return names that do.
std::string verilog_model(const VerilogModelSource& source) {
  const DeviceProfile& device = *source.device;
  // The values follow the order of the members in ModelPlan, so a new or moved member has to be
  // matched here. The roles start empty because role_of needs the clock and the equations from
  // this same plan.
  ModelPlan plan{source,
                 device,
                 verilog_port_names(device, source.names),
                 model_clock_pin(device, source.names, source.kinds),
                 decode_fuse_equations(device, *source.map),
                 {}};
  plan.roles.resize(static_cast<size_t>(device.pin_count) + 1);
  // Must finish before any port or output text is made, since both look roles up by pin number.
  for (int pin = 1; pin <= device.pin_count; ++pin) plan.roles[static_cast<size_t>(pin)] = role_of(plan, pin);

  std::string text = "// " + source.module + ": the " + std::to_string(device.pin_count) + "-pin device (part type " +
                     device.part_type + ") as the fuse map " + source.origin + " programs it.\n";
  text +=
      "// Made from the fuses: each product term is a row of the AND array, its literals the row's intact cells.\n"
      "// A port's value is its pin's level as zedrax sim gives it (1 H, 0 L, x unknown).\n";
  // Left out when there is no clock: element 0 of ports is empty, and the registered outputs are
  // then a constant x.
  if (plan.clock != 0) {
    text += "// Registered outputs load on the rising edge of " + plan.ports[static_cast<size_t>(plan.clock)] +
            " (pin " + std::to_string(plan.clock) + ") and are x until the first.\n";
  }
  // The two lint_off comments are directives to Verilator and stand before the module so that they
  // cover it. The first allows for ports that no expression reads, the second for a module whose
  // name differs from that of its file.
  text +=
      "// Every pin is a port, whether or not a term reads it.\n"
      "// verilator lint_off UNUSEDSIGNAL\n"
      "// verilator lint_off DECLFILENAME\n"
      "module " +
      source.module + " (\n";
  // Ports come out in pin order, so an instance connected by position follows the pin numbers.
  for (int pin = 1; pin <= device.pin_count; ++pin) text += port_text(plan, pin);
  text += ");\n";
  for (const OutputTerms& output : plan.equations.outputs) text += output_text(plan, output);
  text += "\nendmodule\n";
  return text;
}
