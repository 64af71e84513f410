#!/usr/bin/env python3
"""Writes the expected report bytes of every golden case under this folder.

Written from the report layouts of the echo, pinout diagram, fuse plot and JEDEC
file, and from the byte rules of the record layer (a record's first character is
its carriage control and is not printed, a record ends with CR LF, an opening empty
line is a lone LF). It shares no code with the program and never runs it.

Each case folder holds its inputs:
  design.vql  the design file (read here by the loader's storage rules)
  fuses.txt   "device 40|84", then the cell operations that build the fuse map:
              "term ROW PIN" (a product term placed for PIN in ROW: every array
              cell of the row blown, the steering cell of the other output of the
              pair blown), "connect COLUMN ROW" (that cell intact again),
              "polarity PIN" (the pin's polarity cell blown), "bypass SET"
and gets the expected outputs echo.out, pinout.out, plot.out and jedec.out:
the bytes of each report as written to its output stream.

Some inputs are themselves made here, from a fixed pseudo-random sequence, so that
they can be rebuilt (run with --inputs): the fuses.txt of the dense cases
(make_dense_fuses), and both files of the compiled cases (make_compiled_design),
whose fuses.txt is what the fuse-map rules give for the generated equations, so
that a whole session compiling design.vql must print the same reports.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")

# --- the two devices ------------------------------------------------------------

def columns(groups):
    """pin -> (true column, complement column), from (pins, true columns, offset) rows."""
    table = {}
    for pins, trues, offset in groups:
        for pin, true in zip(pins, trues):
            table[pin] = (true, true + offset)
    return table

COLUMNS40 = columns([
    ([1, 2, 3, 4], [64, 60, 56, 52], -1), ([6, 7, 8, 9], [50, 54, 58, 62], -1),
    ([11, 12, 13, 14], [2, 6, 10, 14], -1), ([17, 18, 19, 20], [16, 12, 8, 4], -1),
    ([21, 22, 23, 24], [29, 25, 21, 17], +1), ([26, 27, 28, 29], [19, 23, 27, 31], +1),
    ([31, 32, 33, 34], [35, 39, 43, 47], +1), ([37, 38, 39, 40], [45, 41, 37, 33], +1)])
COLUMNS84 = columns([
    (range(1, 9), [2, 6, 10, 14, 18, 22, 26, 30], -1),
    (range(14, 22), [4, 8, 12, 16, 20, 24, 28, 32], -1),
    (range(22, 30), [33, 37, 41, 45, 49, 53, 57, 61], +1),
    (range(35, 51), [35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 79, 83, 87, 91, 95], +1),
    (range(56, 64), [65, 69, 73, 77, 81, 85, 89, 93], +1),
    (range(64, 72), [100, 104, 108, 112, 116, 120, 124, 128], -1),
    (range(77, 85), [98, 102, 106, 110, 114, 118, 122, 126], -1)])

DEVICES = {
    40: dict(pins=40, rows=128, columns=64, sets=2,
             order=list(range(17, 25)) + list(range(37, 41)) + list(range(1, 5)),
             columns_of=COLUMNS40,
             set_pins=[None, list(range(17, 25)), list(range(37, 41)) + list(range(1, 5))],
             pairs=[(17, 18, 1), (19, 20, 17), (21, 22, 33), (23, 24, 49),
                    (37, 38, 65), (39, 40, 81), (1, 2, 97), (3, 4, 113)]),
    84: dict(pins=84, rows=256, columns=128, sets=4,
             order=list(range(14, 30)) + list(range(56, 72)),
             columns_of=COLUMNS84,
             set_pins=[None, list(range(14, 22)), list(range(22, 30)), list(range(56, 64)), list(range(64, 72))],
             pairs=[(e, e + 1, 8 * e - 111) for e in range(14, 29, 2)]
             + [(e, e + 1, 8 * e - 319) for e in range(56, 71, 2)]),
}

# --- bytes of records -----------------------------------------------------------

def record(text):
    """A record whose control character is a blank: its text, then CR LF."""
    assert text[0] == " "
    return text[1:] + "\r\n"

OPENING = "\n"     # the empty first record of an output operation
EMPTY = "\r\n"     # an empty record anywhere else

# --- the design file as the loader stores it ------------------------------------

def file_lines(data):
    lines, cur, i = [], "", 0
    while i < len(data):
        c = data[i]
        if c == "\r":
            lines.append(cur); cur = ""
            if i + 1 < len(data) and data[i + 1] in "\n\f":
                i += 1
        elif c in "\n\f":
            lines.append(cur); cur = ""
        elif c != "\0":
            cur += c
        i += 1
    return lines  # a last line without a line end is not delivered

def field(s, start, width):
    return s[start:start + width].ljust(width)

def load(path):
    data = open(path, "rb").read().decode("latin-1")
    lines = file_lines(data)
    l1 = lines[0]
    header = dict(family=field(l1, 0, 3), part=field(l1, 3, 5), line1=field(l1, 8, 72),
                  line2=field(lines[1], 0, 79), line3=field(lines[2], 0, 79),
                  line4=field(lines[3], 0, 79))
    header["security"] = "SEC" in header["line1"]
    stored = []
    for line in lines[4:]:
        buf = list(field(line, 0, 80))
        buf[79] = " "
        buf = [" " if c in "\t\f" else c for c in buf]
        k = 80
        while k > 1 and buf[k - 1] == " ":
            k -= 1
        out, blanks = "", 0
        for j in range(k):
            c = buf[j]
            blanks = blanks + 1 if c == " " else 0
            if blanks >= 2:
                continue
            out += c
            if c == ";":
                break
        stored.append(out + " ")
    return header, stored

# --- the fuse map ---------------------------------------------------------------

class Fuses:
    def __init__(self, dev):
        self.dev = dev
        self.cell = [[False] * (dev["columns"] + 1) for _ in range(dev["rows"] + 1)]  # [row][column]
        self.steering = [[False, False, False] for _ in range(dev["rows"] + 1)]
        self.polarity = [False] * (dev["pins"] + 1)
        self.bypass = [False] * (dev["sets"] + 1)

    def blown_count(self):
        """Blown array and steering cells, counted afresh from the cells."""
        n = 0
        for r in range(1, self.dev["rows"] + 1):
            n += sum(self.cell[r][1:]) + self.steering[r][1] + self.steering[r][2]
        return n

def read_fuses(path):
    ops = [line.split() for line in open(path) if line.strip()]
    dev = DEVICES[int(ops[0][1])]
    f = Fuses(dev)
    for op in ops[1:]:
        name, args = op[0], [int(a) for a in op[1:]]
        if name == "term":
            row, pin = args
            f.cell[row] = [False] + [True] * dev["columns"]
            f.steering[row] = [False, pin % 2 == 0, pin % 2 == 1]
        elif name == "connect":
            column, row = args
            f.cell[row][column] = False
        elif name == "polarity":
            f.polarity[args[0]] = True
        elif name == "bypass":
            f.bypass[args[0]] = True
        else:
            raise ValueError(op)
    return dev, f

# --- echo -----------------------------------------------------------------------

def echo(h, stored):
    out = OPENING
    out += record(" " + h["family"] + h["part"] + h["line1"][:71])
    for key in ("line2", "line3", "line4"):
        out += record(" " + h[key])
    for line in stored:
        out += record(" " + line[:79])
        if len(line) > 79:
            out += record(" " + line[79:])
    return out

# --- pinout ---------------------------------------------------------------------

def pinout(dev, h, stored):
    pins = dev["pins"]
    words = [w for w in " ".join(stored).split(" ") if w]
    labels = [""] + [(words[p - 1][:20] if p - 1 < len(words) else "") for p in range(1, pins + 1)]
    half = pins // 2
    mark1 = " " + h["family"][0] + " " + h["family"][1] + " " + h["family"][2] + "  "
    p = h["part"]
    mark2 = p[0] + " " + p[1] + " " + p[2] + " " + p[3] + p[4]
    out = OPENING + record(" " + h["line3"])
    out += OPENING + record(" " + " " * 20 + "*" * 14 + "   " + "*" * 14)
    out += record(" " + " " * 20 + "*" + " " * 13 + "*" + " " + "*" + " " * 13 + "*")
    for r in range(1, half + 1):
        right = pins + 1 - r
        left_name = labels[r].rjust(20)[-14:]
        pin_line = (left_name + "   " + "*" + ("%2d" % r) + "*" + " " * 11
                    + (mark1 if r == 1 else " " * 8) + " " * 10
                    + "*" + ("%2d" % right) + "*" + "   " + labels[right].ljust(20))
        spacer = " " * 20 + "*" + " " * 11 + (mark2 if r == 1 else " " * 8) + " " * 10 + "*"
        assert len(pin_line) == 77 and len(spacer) == 51
        out += record(" " + pin_line) + record(" " + spacer)
    out += record(" " + " " * 20 + "*" * 31)
    return out

# --- fuse plot ------------------------------------------------------------------

def plot_char(blown):
    return "-" if blown else "X"

def total_blown(f):
    return f.blown_count() + sum(f.bypass[1:])

def plot40(dev, h, f):
    out = OPENING + record(" VQL40 V1.8C - " + h["family"] + h["part"] + " - " + h["line3"]) + EMPTY
    tens = "".join(" " if c < 10 else str(c // 10 % 10) for c in range(64))
    units = "".join(str(c % 10) for c in range(64))
    groups = lambda s: "".join(" " + s[i:i + 8] for i in range(0, 64, 8))
    out += record(" " * 4 + groups(tens) + "    ")
    out += record(" " * 4 + groups(units) + "  01")
    for block in range(8):
        for r in range(block * 16 + 1, block * 16 + 17):
            cells = "".join(plot_char(b) for b in f.cell[r][1:])
            line = "%4d" % (r - 1) + groups(cells) + "  " + plot_char(f.steering[r][1]) + plot_char(f.steering[r][2])
            assert len(line) == 80
            out += record(line)
        out += EMPTY
    out += EMPTY
    order = dev["order"]
    out += OPENING + record(" OUTPIN POLARITY: " + "".join(" " if p < 10 else str(p // 10) for p in order))
    out += record(" " * 18 + "".join(str(p % 10) for p in order))
    out += OPENING + record(" " * 18 + "".join(plot_char(f.polarity[p]) for p in order))
    out += OPENING + record(" OUTPUT SET:   17-24   37-04")
    out += record(" BYPAS FUSE:    " + plot_char(f.bypass[1]) + " " * 8 + plot_char(f.bypass[2]))
    out += OPENING + EMPTY + record(" FUSES BLOWN: " + "%6d" % total_blown(f))
    return out

def plot84(dev, h, f):
    out = OPENING + record(" VQL84-V 1.8C") + record(" " + h["line3"] + " ") + EMPTY
    out += record(" " + " " * 10 + "".join(str(c // 10 % 10) for c in range(10, 128)))
    out += record(" " + "".join(str(c % 10) for c in range(128)) + " 01") + EMPTY
    for block in range(16):
        for r in range(block * 16 + 1, block * 16 + 17):
            cells = "".join(plot_char(b) for b in f.cell[r][1:])
            out += record(" " + cells + " " + plot_char(f.steering[r][1]) + plot_char(f.steering[r][2]))
        out += EMPTY
    out += EMPTY
    out += OPENING + record(" OUTPIN POLARITY: 11111122 22222222 5555666666666677")
    out += record(" " * 18 + "45678901 23456789 6789012345678901") + EMPTY
    out += OPENING + record(" " * 18 + "".join(plot_char(f.polarity[p]) for p in dev["order"]))
    out += OPENING + record(" OUTPUT SET:   14-21 22-29 56-63 64-71")
    out += OPENING + record(" BYPAS FUSE:  " + "   ".join(plot_char(b) for b in f.bypass[1:])) + EMPTY
    out += OPENING + EMPTY + record(" FUSES BLOWN: " + "%5d" % total_blown(f))
    return out

# --- JEDEC file -----------------------------------------------------------------

def fuse_list(dev, f):
    """Every fuse in address order: array, polarity, steering, then (40-pin) bypass."""
    fuses = []
    for r in range(1, dev["rows"] + 1):
        fuses += f.cell[r][1:]
    fuses += [f.polarity[p] for p in dev["order"]]
    for r in range(1, dev["rows"] + 1):
        fuses += [f.steering[r][1], f.steering[r][2]]
    if dev["pins"] == 40:
        fuses += f.bypass[1:3]
    return fuses

def fuse_line_starts(dev):
    """Addresses where the fuse lines begin, and the end of the list: 64 array fuses
    to a line, the polarity fuses, 32 steering fuses to a line, the bypass fuses."""
    array_end = dev["rows"] * dev["columns"]
    polarity_end = array_end + len(dev["order"])
    steering_end = polarity_end + 2 * dev["rows"]
    starts = list(range(0, array_end, 64)) + [array_end] + list(range(polarity_end, steering_end, 32))
    if dev["pins"] == 40:
        starts.append(steering_end)
    return starts + [steering_end + (2 if dev["pins"] == 40 else 0)]

def fuse_lines(dev, f):
    """(address, fuse characters) of every fuse line."""
    fuses = fuse_list(dev, f)
    starts = fuse_line_starts(dev)
    return [(a, "".join("1" if x else "0" for x in fuses[a:b])) for a, b in zip(starts, starts[1:])]

def jedec(dev, h, f):
    digits = 4 if dev["pins"] == 40 else 5
    out = record(" \x07\x07\x01\x02") if dev["pins"] == 40 else ""
    out += OPENING + record(" " + h["family"] + h["part"] + h["line1"][:71])
    for key in ("line2", "line3", "line4"):
        out += record(" " + h[key])
    out += record(" *D2240*") + record(" G1*F0*" if h["security"] else " G0*F0*")
    for address, bits in fuse_lines(dev, f):
        out += record(" L" + str(address).zfill(digits) + " " + bits + "*")
    out += record(" \x030000") + EMPTY
    return out

# --- compiling a design ------------------------------------------------------------
#
# The examples' fuse maps are compiled here from their text, by the language's
# rules: the scanner's character classes and symbol reading, the pin list, the
# equation steps (enable clause, rows from each end of a pair, the pair's limit of
# 16 terms) and the output-set rules. A design error raises DesignError; the
# error exit on an end line is the normal end of the equations (EquationsEnded).

class DesignError(Exception):
    pass

class EquationsEnded(Exception):
    def __init__(self, line, symbol):
        super().__init__(line, symbol)
        self.line, self.symbol = line, symbol

MARKS = {"(": "left_paren", "*": "star", "+": "plus", "/": "slash", "=": "equal", ")": "right_paren"}
ENDS_SYMBOL = ("left_paren", "blank_before", "star", "plus", "right_paren", "equal")
OPERATORS = ("left_paren", "star", "plus", "equal", "right_paren")

class Scanner:
    """The one cursor over the stored lines, with the marks of its character."""
    def __init__(self, stored):
        self.lines = stored
        self.line, self.column = 1, 0
        self.marks = dict.fromkeys(list(MARKS.values()) + ["blank_before"], False)
        self.combinatorial = True
        self.ended = False

    def char(self):
        return self.lines[self.line - 1][self.column - 1]

    def step(self):
        """One step to the next significant character."""
        self.combinatorial = True
        self.marks["blank_before"] = False
        colon_seen = xor_pending = False
        while True:
            self.column += 1
            if self.column > len(self.lines[self.line - 1]) or self.char() == ";":
                if self.line == len(self.lines):  # the text has ended: a separator, no mark
                    self.ended = True
                    self.column = len(self.lines[self.line - 1])
                    self.marks.update(dict.fromkeys(MARKS.values(), False), blank_before=True)
                    return
                self.line, self.column = self.line + 1, 0
                continue
            c = self.char()
            if c in " \t":
                self.marks["blank_before"] = True
            elif c == ":" and xor_pending:
                self.marks["plus"] = True  # ':+:' reads as '+'; the other marks stay
                return
            elif c == ":":
                colon_seen = True
            elif c == "+" and colon_seen:
                xor_pending = True
            else:
                for mark_char, mark in MARKS.items():
                    self.marks[mark] = c == mark_char
                if self.marks["equal"] and colon_seen:
                    self.combinatorial = False
                return

    def symbol(self):
        """(name, polarity): one symbol after one skipped operator and inversion mark."""
        if any(self.marks[m] for m in OPERATORS):
            self.step()
        polarity = not self.marks["slash"]
        if self.marks["slash"]:
            self.step()
        name = " " * 8
        while True:
            name = name[1:] + self.char()
            self.step()
            if any(self.marks[m] for m in ENDS_SYMBOL) or self.ended:
                return name, polarity

class Compiler:
    def __init__(self, dev, stored, end_lines):
        self.dev = dev
        self.scan = Scanner(stored)
        self.end_lines = end_lines
        self.fuses = Fuses(dev)
        self.names = [None]
        self.set_of = {p: s for s in range(1, dev["sets"] + 1) for p in dev["set_pins"][s]}
        self.rows = {}
        for first, second, low in dev["pairs"]:
            self.rows[first] = (second, lambda k, low=low: low + k - 1)
            self.rows[second] = (first, lambda k, low=low: low + 16 - k)
        self.term_count = [0] * (dev["pins"] + 1)
        self.feedback_used = [False] * (dev["pins"] + 1)
        self.blocked = [False] * (dev["pins"] + 1)
        self.registered = [False] * (dev["sets"] + 1)

    def find_pin(self, name):
        pins = [p for p in range(1, self.dev["pins"] + 1) if self.names[p][0] == name]
        if not pins:
            return 0
        return max(pins) if self.dev["pins"] == 84 else min(pins)

    def read_pin_list(self):
        self.scan.step()
        for _ in range(self.dev["pins"]):
            self.names.append(self.scan.symbol())
        if any(self.scan.marks[m] for m in OPERATORS):
            raise DesignError("fewer pin names than pins")

    def output_kind(self, p, combinatorial):
        s = self.set_of[p]
        if combinatorial:
            if self.registered[s]:
                raise DesignError("output %d cannot be bypassed" % p)
            if self.feedback_used[p]:
                raise DesignError("output %d cannot be used in feedback" % p)
            if not self.fuses.bypass[s]:
                self.fuses.bypass[s] = True
                for q in self.dev["set_pins"][s]:
                    self.blocked[q] = True
        elif self.fuses.bypass[s]:
            raise DesignError("output %d cannot be registered" % p)
        else:
            self.registered[s] = True

    def column(self, q, polarity):
        if self.blocked[q]:
            raise DesignError("pin %d is bypassed and has no feedback" % q)
        true, complement = self.dev["columns_of"][q]
        return true if polarity == self.names[q][1] else complement

    def error_exit(self, line, symbol, what):
        if line in self.end_lines:
            raise EquationsEnded(line, symbol.strip())
        raise DesignError("%s: %r in stored line %d" % (what, symbol, line))

    def run(self):
        """The fuse map, and the stored line and symbol at which the equations ended."""
        try:
            self.compile_equations()
        except EquationsEnded as end:
            return self.fuses, end.line, end.symbol
        return self.fuses, self.scan.line, None

    def compile_equations(self):
        scan, f = self.scan, self.fuses
        self.read_pin_list()
        output = None
        while True:
            if output is None:  # find the next equation: a symbol followed by '=' or ':='
                while True:
                    output = scan.symbol()
                    if scan.marks["equal"] or scan.ended:
                        break
                if scan.ended:
                    return
            name, polarity = output
            p = self.find_pin(name)
            if p == 0:
                self.error_exit(scan.line, name, "no pin")
            if p not in self.set_of:
                self.error_exit(scan.line, name, "no output pin")
            self.output_kind(p, scan.combinatorial)
            f.polarity[p] = polarity == self.names[p][1]
            scan.column = 0  # rescan the line for its first '(' or '='
            scan.step()
            while not (scan.marks["equal"] or scan.marks["left_paren"]):
                scan.step()
            partner, row_of = self.rows[p]
            for k in range(1, 17):
                row = row_of(k)
                self.term_count[p] += 1
                pair_count = self.term_count[p] + self.term_count[partner]
                first = True
                while True:
                    literal, literal_polarity = scan.symbol()
                    if pair_count > 16:
                        raise DesignError("too many product terms for the pair of pin %d" % p)
                    q = self.find_pin(literal)
                    if q in self.set_of:
                        self.feedback_used[q] = True
                    if q == 0:
                        self.error_exit(scan.line, literal, "no pin")
                    if q not in self.dev["columns_of"]:
                        self.error_exit(scan.line, literal, "a pin that owns no input column")
                    if first:
                        f.cell[row] = [False] + [True] * self.dev["columns"]
                        f.steering[row] = [False, p % 2 == 0, p % 2 == 1]
                        first = False
                    f.cell[row][self.column(q, literal_polarity)] = False
                    if not scan.marks["star"]:
                        break
                if scan.marks["right_paren"]:  # the end of an enable clause
                    while not scan.marks["equal"]:
                        scan.step()
                if not (scan.marks["plus"] or scan.marks["equal"]):
                    break
            line = scan.line
            output = scan.symbol()
            if scan.marks["equal"]:
                continue
            if scan.marks["left_paren"]:
                output = None
                continue
            self.error_exit(line, output[0], "text that begins no equation")

def stored_end_lines(path, stored):
    """Stored line numbers of the first FUNCTION TABLE line, the first DESCRIPTION
    line (tested on the file's columns, blanks not collapsed) and the last line."""
    data = open(path, "rb").read().decode("latin-1")
    body = [field(line, 0, 80).replace("\t", " ") for line in file_lines(data)[4:]]
    ends = {len(stored)}
    table = [n for n, l in enumerate(body, 1) if l[:8] == "FUNCTION" and l[9] + l[11] + l[13] == "TBE"]
    description = [n for n, l in enumerate(body, 1) if l[:11] == "DESCRIPTION"]
    return ends | set(table[:1]) | set(description[:1])

def compile_example(dev, path):
    """The fuse map of an example design, whose equations must all compile: they
    must end where its FUNCTION TABLE or DESCRIPTION heading stands, not earlier
    and not silently."""
    _, stored = load(path)
    ends = stored_end_lines(path, stored)
    f, line, symbol = Compiler(dev, stored, ends).run()
    at_table = symbol == "FUNCTION" and stored[line - 1] == "FUNCTION TABLE "
    at_description = symbol == "DESCRIPTION"[-8:] and stored[line - 1] == "DESCRIPTION "
    if not (at_table or at_description):
        raise DesignError("%s: the equations end at %r in stored line %d" % (path, symbol, line))
    return f

# --- the standard JEDEC file --------------------------------------------------------

def program_version():
    """The version that the project's CMakeLists.txt gives: the programs name
    themselves with it in every standard file, so a new version remakes these files."""
    cmake = open(os.path.join(HERE, "..", "..", "CMakeLists.txt")).read()
    return re.search(r"project\(zedrax VERSION ([0-9.]+)", cmake).group(1)

def note(text):
    """An N field: each '*', control character or byte beyond 7-bit ASCII a blank,
    trailing blanks dropped."""
    return "N " + "".join(c if " " <= c <= "~" and c != "*" else " " for c in text).rstrip(" ") + "*"

def standard_jedec(dev, h, f):
    """The standard JEDEC file: STX and an empty opening field closed by
    '*'; notes naming the program and its version, the device and part type, and
    the design's first header line; QP, QF, G and F0; the L fields at the J file's
    addresses; the fuse checksum C (the fuse list as 8-bit words, fuse 0 the lowest
    bit of the first); ETX and the 16-bit sum of every byte from STX to ETX; CR LF
    line ends."""
    fuses = fuse_list(dev, f)
    part = "57K09" if dev["pins"] == 40 else "93K41"
    lines = ["\x02*", note("zedrax " + program_version()),
             note("%d-PIN DEVICE, PART TYPE %s" % (dev["pins"], part)),
             note("DESIGN: " + h["family"] + h["part"] + h["line1"]),
             "QP%d*" % dev["pins"], "QF%d*" % len(fuses), "G%d*" % h["security"], "F0*"]
    digits = 4 if dev["pins"] == 40 else 5
    lines += ["L" + str(address).zfill(digits) + " " + bits + "*" for address, bits in fuse_lines(dev, f)]
    words = (sum(1 << j for j, blown in enumerate(fuses[i:i + 8]) if blown) for i in range(0, len(fuses), 8))
    lines.append("C%04X*" % (sum(words) & 0xFFFF))
    text = "\r\n".join(lines) + "\r\n\x03"
    return text + "%04X" % (sum(text.encode("latin-1")) & 0xFFFF) + "\r\n"

# --- inputs of the dense cases ----------------------------------------------------

class Sequence:
    """A fixed pseudo-random sequence, so that generated inputs can be rebuilt."""
    def __init__(self, seed):
        self.state = seed

    def __call__(self, n):
        self.state = (self.state * 1103515245 + 12345) % (1 << 31)
        return (self.state >> 8) % n


def make_dense_fuses(device, seed, bypassed, inverted_every):
    """Terms for every output pair from both ends, leaving a few rows of some pairs
    unused; 1 to 8 literals per term; the given sets bypassed; every
    inverted_every-th output pin with an intact polarity cell."""
    dev = DEVICES[device]
    rand = Sequence(seed)
    ops = ["device %d" % device]
    for index, (first, second, low) in enumerate(dev["pairs"]):
        first_terms = 1 + rand(15)
        second_terms = 16 - first_terms - (index % 3)
        rows = [(low + k, first) for k in range(first_terms)]
        rows += [(low + 15 - k, second) for k in range(max(second_terms, 0))]
        for row, pin in rows:
            ops.append("term %d %d" % (row, pin))
            for _ in range(1 + rand(8)):
                ops.append("connect %d %d" % (1 + rand(dev["columns"]), row))
    for i, pin in enumerate(dev["order"]):
        if i % inverted_every != 0:
            ops.append("polarity %d" % pin)
    for s in bypassed:
        ops.append("bypass %d" % s)
    return "\n".join(ops) + "\n"

def make_compiled_design(device, seed, registered_sets, title):
    """A design with equations for every output, and the fuse operations that the
    fuse-map rules give for them: the k-th term of an output in its pair's k-th row
    from the pair's own end, each literal's column by its polarity against the pin
    list, the polarity cell blown when the output is written with the polarity of
    its pin-list name, the bypass cell of every set written with "=".

    Combinatorial sets are never used as literals (their feedback is blocked);
    registered outputs are, as are all pins owning columns. Some pin-list names and
    some equation outputs carry the inversion mark."""
    dev = DEVICES[device]
    rand = Sequence(seed)
    outputs = set(p for pins in dev["set_pins"][1:] for p in pins)
    set_of = {p: s for s in range(1, dev["sets"] + 1) for p in dev["set_pins"][s]}
    names, inverted = {}, {}
    for pin in range(1, dev["pins"] + 1):
        if pin in outputs:
            prefix = "R" if set_of[pin] in registered_sets else "C"
        elif pin in dev["columns_of"]:
            prefix = "I"
        else:
            prefix = "N"
        names[pin] = prefix + str(pin)
        inverted[pin] = pin % 5 == 2
    pool = [p for p in dev["columns_of"] if p not in outputs or set_of[p] in registered_sets]
    ops = ["device %d" % device]
    lines = []
    for index, (first, second, low) in enumerate(dev["pairs"]):
        first_terms = 1 + rand(15)
        second_terms = 16 - first_terms - (index % 3)
        for pin, count, row0, step in ((first, first_terms, low, 1), (second, second_terms, low + 15, -1)):
            if count <= 0:
                continue
            written_inverted = rand(3) == 0
            same = written_inverted == inverted[pin]
            operator = ":=" if set_of[pin] in registered_sets else "="
            terms = []
            for k in range(count):
                row = row0 + step * k
                ops.append("term %d %d" % (row, pin))
                literals = []
                for _ in range(1 + rand(4 if device == 84 else 6)):
                    q = pool[rand(len(pool))]
                    lit_inverted = rand(2) == 0
                    true, complement = dev["columns_of"][q]
                    ops.append("connect %d %d" % (true if lit_inverted == inverted[q] else complement, row))
                    literals.append(("/" if lit_inverted else "") + names[q])
                terms.append("*".join(literals))
            if same:
                ops.append("polarity %d" % pin)
            lines.append(("/" if written_inverted else "") + names[pin] + " " + operator + " " + terms[0])
            lines += ["  + " + t for t in terms[1:]]
    for s in range(1, dev["sets"] + 1):
        if s not in registered_sets:
            ops.append("bypass %d" % s)
    pin_words = [("/" if inverted[p] else "") + names[p] for p in range(1, dev["pins"] + 1)]
    pin_lines = [" ".join(pin_words[i:i + 14]) for i in range(0, len(pin_words), 14)]
    header = ["VQL%s %s" % ("57K09" if device == 40 else "93K41", title), "COMPILED THROUGH A WHOLE SESSION",
              "EVERY OUTPUT WITH EQUATIONS", "REGISTERED AND COMBINATORIAL SETS"]
    body = pin_lines + [""] + lines + ["", "DESCRIPTION", "EVERY PAIR OF OUTPUTS IS USED, SOME FROM BOTH ENDS"]
    return "\r\n".join(header + body) + "\r\n", "\n".join(ops) + "\n"

COMPILED = {"s40_compiled": (40, 4040, [2], "SECURITY FUSE BLOWN"),
            "s84_compiled": (84, 8484, [2, 4], "OPEN DESIGN")}

DENSE = {"z40_dense": (40, 4001, [1], 3), "z84_dense": (84, 8401, [1, 3], 4)}

def write_outputs(folder, outputs):
    os.makedirs(folder, exist_ok=True)
    for file_name, text in outputs.items():
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(text.encode("latin-1"))

def report_outputs(dev, h, stored, f):
    plot = plot40 if dev["pins"] == 40 else plot84
    return {"echo.out": echo(h, stored), "pinout.out": pinout(dev, h, stored),
            "plot.out": plot(dev, h, f), "jedec.out": jedec(dev, h, f)}

EXAMPLE_DESIGNS = ("DECODE", "COUNT8", "TRAFFIC", "REG16", "INTCTL")

def write_examples():
    """For each example design examples/NAME.PLD, its reports and its standard
    JEDEC file under examples/expected/NAME, from the equations compiled here."""
    for name in EXAMPLE_DESIGNS:
        path = os.path.join(EXAMPLES, name + ".PLD")
        h, stored = load(path)
        dev = DEVICES[{"57K09": 40, "93K41": 84}[h["part"]]]
        f = compile_example(dev, path)
        outputs = report_outputs(dev, h, stored, f)
        outputs["standard.jed"] = standard_jedec(dev, h, f)
        write_outputs(os.path.join(EXAMPLES, "expected", name), outputs)

def main():
    if "--inputs" in sys.argv:
        for name, args in DENSE.items():
            with open(os.path.join(HERE, name, "fuses.txt"), "w") as out:
                out.write(make_dense_fuses(*args))
        for name, args in COMPILED.items():
            design, ops = make_compiled_design(*args)
            os.makedirs(os.path.join(HERE, name), exist_ok=True)
            with open(os.path.join(HERE, name, "design.vql"), "wb") as out:
                out.write(design.encode("latin-1"))
            with open(os.path.join(HERE, name, "fuses.txt"), "w") as out:
                out.write(ops)
    for name in sorted(os.listdir(HERE)):
        folder = os.path.join(HERE, name)
        if not os.path.isfile(os.path.join(folder, "fuses.txt")):
            continue
        dev, f = read_fuses(os.path.join(folder, "fuses.txt"))
        h, stored = load(os.path.join(folder, "design.vql"))
        write_outputs(folder, report_outputs(dev, h, stored, f))
    write_examples()

if __name__ == "__main__":
    main()
