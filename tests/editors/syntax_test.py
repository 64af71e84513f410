#!/usr/bin/env python3
"""Checks the editor files on a sample design that holds every part of the
design language (SAMPLE.PLD beside this script):

  syntax_test.py textmate VSCODE_DIR       the TextMate grammar of the VS Code
                                           extension: it parses, every regular
                                           expression compiles, and it gives the
                                           sample's pieces their scopes
  syntax_test.py vim VIMFILES_DIR          the Vim syntax file loads without an
                                           error, the sample is detected as a
                                           design, and its pieces get their groups
  syntax_test.py matcher VSCODE_DIR ZEDRAX the extension's problem matcher reads
                                           the diagnostics that ZEDRAX prints

Exit status 0 when all holds, 1 on a failure, 77 (a skip) when vim is missing.
"""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SAMPLE = HERE / "SAMPLE.PLD"

# Pieces of SAMPLE.PLD: (line, text, which occurrence on the line, TextMate
# scope, Vim group). Every character of the piece must carry the scope as its
# innermost one, and the group.
EXPECTED = [
    (1, "VQL", 1, "keyword.other.family.zedrax", "zedraxFamily"),
    (1, "57K09", 1, "constant.language.part-type.zedrax", "zedraxPartType"),
    (1, "SEC", 1, "keyword.other.security.zedrax", "zedraxSecurity"),
    (1, "URED COUNTER; A = B", 1, "string.unquoted.title.zedrax", "zedraxTitle"),
    (2, "Q = A * B ; NOT A COMMENT", 1, "string.unquoted.header.zedrax", "zedraxHeaderText"),
    (3, "THIRD (X)", 1, "string.unquoted.header.zedrax", "zedraxHeaderText"),
    (4, "FOURTH", 1, "string.unquoted.header.zedrax", "zedraxHeaderText"),
    (5, "Q0", 1, "entity.name.variable.pin.zedrax", "zedraxPin"),
    (5, "/", 1, "keyword.operator.logical.not.active-low.zedrax", "zedraxActiveLow"),
    (5, "CLR", 1, "entity.name.variable.pin.zedrax", "zedraxPin"),
    (6, "; a comment inside the pin list", 1, "comment.line.semicolon.zedrax", "zedraxComment"),
    (9, "NC40", 1, "entity.name.variable.pin.zedrax", "zedraxPin"),
    (11, "Q0", 1, "entity.name.function.output.zedrax", "zedraxOutput"),
    (11, ":=", 1, "keyword.operator.assignment.registered.zedrax", "zedraxRegistered"),
    (11, "/", 1, "keyword.operator.logical.not.zedrax", "zedraxNot"),
    (11, "CLR", 1, "variable.other.zedrax", "zedraxName"),
    (11, "*", 1, "keyword.operator.logical.and.zedrax", "zedraxAnd"),
    (11, "Q0", 2, "variable.other.zedrax", "zedraxName"),
    # A comment past column 79 is still a comment: nothing is lost.
    (11, "; toggles and the comment runs on past column 79, where it is cut", 1,
     "comment.line.semicolon.zedrax", "zedraxComment"),
    (12, "+", 1, "keyword.operator.logical.or.zedrax", "zedraxOr"),
    (12, "EN", 1, "variable.other.zedrax", "zedraxName"),
    (13, "Q1", 1, "entity.name.function.output.zedrax", "zedraxOutput"),
    (13, "=", 1, "keyword.operator.assignment.combinatorial.zedrax", "zedraxCombinatorial"),
    (13, ":+:", 1, "keyword.operator.logical.or.zedrax", "zedraxOr"),
    (14, "IF", 1, "keyword.control.enable.zedrax", "zedraxEnableWord"),
    (14, "(", 1, "punctuation.section.parens.begin.zedrax", "zedraxParen"),
    (14, "A", 1, "variable.other.zedrax", "zedraxName"),
    (14, "*", 1, "keyword.operator.logical.and.zedrax", "zedraxAnd"),
    (14, ")", 1, "punctuation.section.parens.end.zedrax", "zedraxParen"),
    (14, "Q2", 1, "entity.name.function.output.zedrax", "zedraxOutput"),
    (15, "(", 1, "invalid.illegal.parenthesis.zedrax", "zedraxStrayParen"),
    (15, "B", 1, "variable.other.zedrax", "zedraxName"),
    (15, ")", 1, "invalid.illegal.parenthesis.zedrax", "zedraxStrayParen"),
    # Columns 77-79 hold NCA; the B in column 80 and what follows are not read.
    (16, "NCA", 1, "variable.other.zedrax", "zedraxName"),
    (16, "B LOST", 1, "invalid.illegal.lost.zedrax", "zedraxLost"),
    (17, "description", 1, "invalid.illegal.heading-case.zedrax", "zedraxHeadingCase"),
    (18, "FUNCTION TABLE", 1, "keyword.control.heading.zedrax", "zedraxHeading"),
    (19, "A", 1, "variable.other.pin.zedrax", "zedraxTableNames"),
    (19, "CLK", 1, "variable.other.pin.zedrax", "zedraxTableNames"),
    (19, "Q0", 1, "variable.other.pin.zedrax", "zedraxTableNames"),
    (19, "; names", 1, "comment.line.semicolon.zedrax", "zedraxComment"),
    (20, "-------------", 1, "punctuation.separator.table.zedrax", "zedraxDashes"),
    (21, "0", 1, "constant.language.level.zedrax", "zedraxLevel"),
    (21, "H", 1, "constant.language.level.zedrax", "zedraxLevel"),
    (21, "C", 1, "keyword.other.clock.zedrax", "zedraxClock"),
    # The function table is read whole: a value in column 82 counts.
    (21, "X", 1, "constant.language.level.zedrax", "zedraxLevel"),
    (21, "; a vector", 1, "comment.line.semicolon.zedrax", "zedraxComment"),
    (22, "DESCRIPTION OF THE FIXTURE", 1, "keyword.control.heading.zedrax", "zedraxHeading"),
    (23, "TEXT", 1, "comment.block.documentation.zedrax", "zedraxDescription"),
    (23, "; COMMENT", 1, "comment.line.semicolon.zedrax", "zedraxComment"),
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def sample_lines():
    return SAMPLE.read_text().split("\n")


def columns(line_text, text, occurrence):
    """The 0-based columns of the given occurrence of text on a line."""
    start = -1
    for _ in range(occurrence):
        start = line_text.index(text, start + 1)
    return range(start, start + len(text))


# A TextMate tokenizer that follows the rules VS Code's engine applies: at each
# position the earliest match among the end pattern of the innermost
# begin/end rule and its patterns wins, ties going to the end pattern (or to
# the patterns with applyEndPatternLast); every line ends in a line feed, and
# the search goes on at the line's end too; \A matches on the first line only
# and \G where the last begin match ended, also at the start of the next line
# when that match took in the line end. Python's re stands in for Oniguruma;
# the grammar keeps to what both read alike.
class Frame:
    def __init__(self, rule, name_scopes, content_scopes, anchor, captured_eol=False):
        self.rule = rule
        self.name_scopes = name_scopes
        self.content_scopes = content_scopes
        self.anchor = anchor
        self.captured_eol = captured_eol


class Grammar:
    def __init__(self, data):
        self.data = data
        self.repository = data.get("repository", {})
        self.regexes = {}

    def rules(self, patterns):
        """The match and begin/end rules of a pattern list, includes resolved."""
        out = []
        for pattern in patterns:
            if "include" in pattern:
                name = pattern["include"]
                if not name.startswith("#") or name[1:] not in self.repository:
                    raise KeyError(f"include {name} names no rule of the repository")
                pattern = self.repository[name[1:]]
            if "match" in pattern or "begin" in pattern:
                out.append(pattern)
            else:
                out.extend(self.rules(pattern.get("patterns", [])))
        return out

    def regex(self, source, first_line):
        key = (source, first_line)
        if key not in self.regexes:
            anchored = source.startswith(r"\G")
            body = source[2:] if anchored else source
            if r"\G" in body:
                raise ValueError(f"{source}: \\G is supported at the start of a pattern only")
            body = body.replace(r"\A", "^" if first_line else "(?!)")
            self.regexes[key] = (re.compile(body, re.MULTILINE), anchored)
        return self.regexes[key]

    def search(self, source, text, pos, first_line, anchor):
        regex, anchored = self.regex(source, first_line)
        if anchored:
            return regex.match(text, pos) if pos == anchor else None
        return regex.search(text, pos)

    def every_regex(self):
        """Every regular expression in the grammar."""
        found = []

        def walk(node):
            if isinstance(node, dict):
                for key in ("match", "begin", "end"):
                    if key in node:
                        found.append(node[key])
                for value in node.values():
                    walk(value)
            elif isinstance(node, list):
                for value in node:
                    walk(value)
        walk(self.data)
        return found

    def paint(self, text, match, captures, base, first_line, out):
        for index in range(match.start(), match.end()):
            out[index] = list(base)
        for key in sorted(captures, key=int):
            group = int(key)
            if match.start(group) < 0 or match.start(group) == match.end(group):
                continue
            capture = captures[key]
            scopes = None
            for index in range(match.start(group), match.end(group)):
                if "name" in capture:
                    out[index] = out[index] + [capture["name"]]
                scopes = out[index]
            if "patterns" in capture:
                inner = [Frame({"patterns": capture["patterns"]}, scopes, scopes, -1)]
                self.tokenize(text[:match.end(group)], inner, first_line and match.start(group) == 0,
                              out, match.start(group))

    def tokenize(self, text, stack, first_line, out, pos=0):
        """Gives each character of text from pos its list of scopes in out."""
        anchor = 0 if stack[-1].captured_eol else -1
        for _ in range(10 * len(text) + 10):
            top = stack[-1]
            candidates = [("rule", rule) for rule in self.rules(top.rule.get("patterns", []))]
            if "end" in top.rule:
                end = ("end", top.rule)
                candidates = candidates + [end] if top.rule.get("applyEndPatternLast") else [end] + candidates
            best = None
            for kind, rule in candidates:
                source = rule["end"] if kind == "end" else rule.get("match", rule.get("begin"))
                match = self.search(source, text, pos, first_line, anchor)
                if match and (best is None or match.start() < best[2].start()):
                    best = (kind, rule, match)
            if best is None:
                for index in range(pos, len(text)):
                    out[index] = list(top.content_scopes)
                return
            kind, rule, match = best
            for index in range(pos, match.start()):
                out[index] = list(top.content_scopes)
            if kind == "end":
                self.paint(text, match, rule.get("endCaptures", rule.get("captures", {})),
                           top.name_scopes, first_line, out)
                stack.pop()
                anchor = top.anchor
            else:
                name_scopes = top.content_scopes + ([rule["name"]] if "name" in rule else [])
                if "begin" in rule:
                    content_scopes = name_scopes + ([rule["contentName"]] if "contentName" in rule else [])
                    stack.append(Frame(rule, name_scopes, content_scopes, anchor, match.end() == len(text)))
                    self.paint(text, match, rule.get("beginCaptures", rule.get("captures", {})),
                               name_scopes, first_line, out)
                    anchor = match.end()
                else:
                    if match.end() == match.start():
                        raise RuntimeError(f"{rule['match']} matches nothing at column {pos + 1}: no progress")
                    self.paint(text, match, rule.get("captures", {}), name_scopes, first_line, out)
            pos = match.end()
        raise RuntimeError("the grammar makes no progress on: " + text)

    def tokenize_file(self, lines):
        """The scopes of every character of every line."""
        stack = [Frame(self.data, [self.data["scopeName"]], [self.data["scopeName"]], -1)]
        result = []
        for number, line in enumerate(lines):
            text = line + "\n"
            out = [None] * len(text)
            for frame in stack:
                frame.anchor = -1
            self.tokenize(text, stack, number == 0, out)
            result.append(out[:len(line)])
        return result


def check_textmate(vscode):
    manifest = json.loads((vscode / "package.json").read_text())
    grammars = manifest["contributes"]["grammars"]
    languages = {language["id"]: language for language in manifest["contributes"]["languages"]}
    # A .pld file is ours only when its first line says so, as the Vim detection has it
    # (other tools' designs end in .pld too); .PLD is ours.
    for language in languages.values():
        if ".pld" in language.get("extensions", []):
            fail(f"language {language['id']} claims every .pld file, not only ours")
        first = re.compile(language["firstLine"])
        if not first.match("VQL57K09 COUNTER") or not first.match("VQL93K41 REGISTER") or first.match("Name     PLD1 ;"):
            fail(f"language {language['id']}'s firstLine does not tell our designs from others")
    for entry in grammars:
        if entry["language"] not in languages:
            fail(f"grammar {entry['path']} is for the undeclared language {entry['language']}")
        configuration = languages[entry["language"]].get("configuration")
        if configuration:
            json.loads((vscode / configuration).read_text())
    grammar = Grammar(json.loads((vscode / grammars[0]["path"]).read_text()))
    if grammar.data["scopeName"] != grammars[0]["scopeName"]:
        fail(f"the grammar's scope {grammar.data['scopeName']} is not {grammars[0]['scopeName']}")
    for source in grammar.every_regex():
        try:
            grammar.regex(source, True)
        except (re.error, ValueError) as error:
            fail(f"regular expression {source!r}: {error}")
    for rule in [grammar.data] + list(grammar.repository.values()):
        grammar.rules(rule.get("patterns", []))
    if failures:
        return
    lines = sample_lines()
    scopes = grammar.tokenize_file(lines)
    for line, text, occurrence, scope, _ in EXPECTED:
        for column in columns(lines[line - 1], text, occurrence):
            got = scopes[line - 1][column]
            if not got or got[-1] != scope:
                fail(f"line {line} column {column + 1} ({text!r}): scopes {got}, expected {scope} innermost")


def check_vim(vimfiles):
    vim = shutil.which("vim")
    if not vim:
        print("SKIP: vim (Debian package vim-nox) is not installed")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp:
        # Vim sets *.pld to another language of its own; the design's part
        # type must win over that, under either case of the extension.
        design = pathlib.Path(tmp) / "sample.pld"
        shutil.copy(SAMPLE, design)
        report = pathlib.Path(tmp) / "report"
        probes = [(line, column + 1) for line, text, occurrence, _, _ in EXPECTED
                  for column in columns(sample_lines()[line - 1], text, occurrence)]
        script = pathlib.Path(tmp) / "probe.vim"
        script.write_text("\n".join([
            f"set runtimepath^={vimfiles}",
            "filetype on",
            "syntax on",
            "let v:errmsg = ''",
            f"edit {design}",
            "let s:out = ['filetype ' . &filetype, 'errors ' . v:errmsg]",
            f"for [s:line, s:col] in {json.dumps(probes)}",
            "  call add(s:out, s:line . ' ' . s:col . ' ' . synIDattr(synID(s:line, s:col, 1), 'name'))",
            "endfor",
            f"call writefile(s:out, '{report}')",
            "qall!",
        ]) + "\n")
        subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "-S", str(script)],
                       stdin=subprocess.DEVNULL, timeout=60, check=False)
        if not report.exists():
            fail("vim wrote no report: it could not load the syntax file")
            return
        got = report.read_text().split("\n")
    if got[0] != "filetype zedrax":
        fail(f"sample.pld is detected as '{got[0]}', not as filetype zedrax")
    if got[1] != "errors ":
        fail(f"loading the syntax gave an error: {got[1]}")
    groups = {tuple(map(int, entry.split()[:2])): (entry.split() + [""])[2] for entry in got[2:] if entry}
    for line, text, occurrence, _, group in EXPECTED:
        for column in columns(sample_lines()[line - 1], text, occurrence):
            found = groups.get((line, column + 1))
            if found != group:
                fail(f"line {line} column {column + 1} ({text!r}): group {found!r}, expected {group}")


# A design whose literal ZZ names no pin: it stands at the end of line 9, and
# the programs count the error on line 10.
FAULTY_DESIGN = ("VQL57K09 T\n2\n3\n4\n"
                 "P1 P2 P3 P4 P5 A B P8 P9 P10\n"
                 "P11 P12 P13 P14 P15 P16 Q0 P18 P19 P20\n"
                 "P21 P22 P23 P24 P25 P26 P27 P28 P29 P30\n"
                 "P31 P32 P33 P34 P35 P36 P37 P38 P39 P40\n"
                 "Q0 = A * ZZ\n"
                 "    + B\n"
                 "DESCRIPTION\n")


def check_matcher(vscode, zedrax):
    manifest = json.loads((vscode / "package.json").read_text())
    pattern = manifest["contributes"]["problemMatchers"][0]["pattern"]
    regex = re.compile(pattern["regexp"])

    def read(text):
        match = regex.match(text)
        return match and tuple(match.group(pattern[key]) for key in ("file", "line", "column", "severity"))

    # The forms the matcher must read, and lines around them that it must not.
    forms = [
        ("D.PLD:9:5: error: ZZ is not a pin name", ("D.PLD", "9", "5", "error")),
        ("D.PLD:9: error: ZZ is not a pin name", ("D.PLD", "9", None, "error")),
        ("sub/T.PLD:16: note: TLL ends this line", ("sub/T.PLD", "16", None, "note")),
        (r"C:\designs\D.PLD:12:3: warning: X", (r"C:\designs\D.PLD", "12", "3", "warning")),
        ("    Q = A * ZZ + B", None),
        ("zedrax build: error: --device: takes 40 or 84, not '41'", None),
        ("BAD.PLD: Q0/Q1 (pins 17/18): 3 of 16 product terms used, 13 left", None),
    ]
    for text, expected in forms:
        if read(text) != expected:
            fail(f"the problem matcher reads {text!r} as {read(text)}, expected {expected}")

    # What zedrax itself prints: every line that names the design and a line
    # number is read, and an error on line 9 or 10 is among them.
    with tempfile.TemporaryDirectory() as tmp:
        path = pathlib.Path(tmp) / "ZZ.PLD"
        path.write_text(FAULTY_DESIGN)
        run = subprocess.run([zedrax, "build", str(path)], capture_output=True, text=True, timeout=60)
    located = [entry for entry in run.stderr.splitlines() if re.match(re.escape(str(path)) + r":\d", entry)]
    read_back = [read(entry) for entry in located]
    if not located or None in read_back or any(entry[0] != str(path) for entry in read_back):
        fail(f"the problem matcher reads {read_back} from zedrax's diagnostics {run.stderr!r}")
    elif not any(entry[3] == "error" and entry[1] in ("9", "10") for entry in read_back):
        fail(f"no error on line 9 or 10 among {read_back}")


def main():
    mode = sys.argv[1]
    if mode == "textmate":
        check_textmate(pathlib.Path(sys.argv[2]))
    elif mode == "vim":
        check_vim(pathlib.Path(sys.argv[2]))
    elif mode == "matcher":
        check_matcher(pathlib.Path(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(f"unknown check {mode}")
    if failures:
        sys.exit(1)
    print(f"{mode}: every check holds")


if __name__ == "__main__":
    main()
