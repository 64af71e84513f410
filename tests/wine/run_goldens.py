#!/usr/bin/env python3
"""Whole sessions of the built programs, compared byte for byte with the goldens.

Runs the same sessions as the whole-session tests of the suite, with the same
expected bytes (the report files under tests/golden and examples/expected, written
by make_expected.py), but from outside: each program is started as a separate
process in a scratch working directory, its console answers piped in; and
`zedrax build` of every example with an expected standard JEDEC file. With --wine
the programs are Windows .exe files run under wine64; without it they are the
native programs, which proves the comparisons themselves.

    run_goldens.py BUILD_DIR            # BUILD_DIR/zedrax40, zedrax84 and zedrax
    run_goldens.py --wine BUILD_DIR     # BUILD_DIR/zedrax40.exe, ... under wine64

Exit status 0 when every session gave the expected bytes, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "golden")
EXAMPLES = os.path.join(HERE, "..", "..", "examples")

# --- the console as the programs write it (record layer: a record's first character
# is its carriage control, CR LF ends a record, an opening empty record is a lone LF;
# every line read from a pipe is followed by LF) -----------------------------------

LF = "\n"
PAGE_EJECT = "\f\r\n"
SOURCE_PROMPT = "\nWHAT IS THE SOURCE FILENAME (d:filename.ext) ?: "
OUTPUT_PROMPT = "\nOUTPUT FILENAME - PRESS <ENTER> FOR NO OUTPUT FILE ?: "
MENU = ("\r\nE=ECHO INPUT    O=PINOUT     P=PLOT \r\n"
        "D=DOCUMENT      S=SIMULATE   T=TEST GENERATE\r\n"
        "J=JEDEC FORMAT  C=CATALOG    Q=QUIT\r\n"
        "\nENTER OPERATION CODE: ")
RESTART = "RESTART ZEDRAX (Y/N) ?: "
DISK_ERROR = "\nDISK I/O ERROR - MAYBE WRONG FILENAME ???\r\n"


def banner(pins):
    return f"\nKORVANE {pins} PIN ZEDRAX (tm) VERSION 1.8C\r\nCOPYRIGHT (C) KORVANE\r\n"


def padded(text):
    """The output file as closed: its last 128-byte block filled with Ctrl-Z and NULs."""
    if len(text) % 128:
        text += "\x1a"
        text += "\0" * ((128 - len(text) % 128) % 128)
    return text


def session_file(reports):
    """A session's output file: a page eject before each report and one for Q."""
    return padded("".join(PAGE_EJECT + r for r in reports) + PAGE_EJECT)


def after_answer(console, k):
    """What the console shows between the k-th menu answer (from 1) and the next menu."""
    prompt = "ENTER OPERATION CODE: \n"
    at = 0
    for _ in range(k):
        at = console.find(prompt, at)
        if at < 0:
            return f"<no answer {k}>"
        at += len(prompt)
    menu = console.find(MENU[:15], at)
    return "<no menu after answer>" if menu < 0 else console[at:menu]


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def expected(case, name):
    return read(os.path.join(GOLDEN, case, name))


# --- running a program --------------------------------------------------------------

class Programs:
    def __init__(self, build_dir, wine):
        suffix = ".exe" if wine else ""
        self.binary = {pins: os.path.join(os.path.abspath(build_dir), f"zedrax{pins}{suffix}") for pins in (40, 84)}
        self.binary["zedrax"] = os.path.join(os.path.abspath(build_dir), f"zedrax{suffix}")
        self.prefix = [wine] if wine else []
        self.windows = wine is not None

    def run(self, program, files, answers, closed_console=False, args=()):
        """Runs a program (40, 84 or "zedrax", given `args`) in a scratch directory
        holding `files` (None: a directory; names may hold "/"); returns the console
        bytes, the directory's files afterwards and the exit status, and keeps
        standard error in self.errors. A closed console is a pipe whose reading end
        is already closed."""
        with tempfile.TemporaryDirectory() as work:
            for name, content in files.items():
                if content is None:
                    os.makedirs(os.path.join(work, name))
                else:
                    os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
                    with open(os.path.join(work, name), "wb") as f:
                        f.write(content.encode("latin-1"))
            console = subprocess.PIPE
            if closed_console:
                reading, console = os.pipe()
                os.close(reading)
            done = subprocess.run(self.prefix + [self.binary[program]] + list(args), cwd=work,
                                  input=answers.encode("latin-1"), stdout=console, stderr=subprocess.PIPE, timeout=60)
            # Standard error is text: CR LF on Windows.
            self.errors = done.stderr.decode("latin-1").replace("\r\n", "\n")
            if closed_console:
                os.close(console)
            after = {}
            for top, directories, names in os.walk(work):
                for name in directories + names:
                    path = os.path.join(top, name)
                    after[os.path.relpath(path, work)] = None if os.path.isdir(path) else read(path)
            return (done.stdout or b"").decode("latin-1"), after, done.returncode


class Check:
    def __init__(self):
        self.failures = 0
        self.count = 0

    def equal(self, what, got, want):
        self.count += 1
        if got != want:
            self.failures += 1
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            print(f"FAIL {what}: {len(got)} bytes, expected {len(want)}; first difference at byte {at}:"
                  f" got {got[at:at + 40]!r}, expected {want[at:at + 40]!r}")


def golden_session(programs, check, case, letters, with_file):
    """The case's design through the program: the letters at the menu, then Q and N."""
    pins = 40 if case[1] == "4" else 84
    answers = "design.vql\n" + ("REPORT.LST\n" if with_file else "\n") + "".join(l + "\n" for l in letters) + "Q\nN\n"
    console, files, status = programs.run(pins, {"design.vql": expected(case, "design.vql")}, answers)
    what = f"{case} {letters} {'to REPORT.LST' if with_file else 'on the console'}"
    check.equal(what + ": exit status", str(status), "0")
    check.equal(what + ": opening", console[:len(banner(pins)) + len(SOURCE_PROMPT) + 1],
                banner(pins) + SOURCE_PROMPT + LF)
    check.equal(what + ": ending", console[-len(MENU + LF + RESTART + LF):], MENU + LF + RESTART + LF)
    check.equal(what + ": design file", files.get("design.vql"), expected(case, "design.vql"))
    return what, console, files.get("REPORT.LST")


SESSION_CASES = ["z40_empty", "z84_empty", "s40_compiled", "s84_compiled"]
# Report letter, its golden file and its progress dots on the console (40 pins, 84 pins).
REPORTS = [("E", "echo.out", 0, 0), ("O", "pinout.out", 0, 0), ("P", "plot.out", 8, 16), ("J", "jedec.out", 128, 256)]


def check_reports(programs, check):
    """Each report, to the output file (the console shows its dots) and on the console."""
    for case in SESSION_CASES:
        forty = case[1] == "4"
        for letter, golden, dots40, dots84 in REPORTS:
            report = expected(case, golden)
            what, console, file = golden_session(programs, check, case, letter, True)
            check.equal(what + ": output file", file, session_file([report]))
            check.equal(what + ": console", after_answer(console, 1), "." * (dots40 if forty else dots84))
            what, console, _ = golden_session(programs, check, case, letter, False)
            check.equal(what + ": console", after_answer(console, 1), report)


def check_compiled_repeats(programs, check):
    """A compiled design through every report, the plot and the JEDEC file twice."""
    for case in ["s40_compiled", "s84_compiled"]:
        echo, pinout, plot, jedec = (expected(case, g) for _, g, _, _ in REPORTS)
        rows = 128 if case[1] == "4" else 256
        what, console, file = golden_session(programs, check, case, "EOPJPJ", True)
        check.equal(what + ": output file", file, session_file([echo, pinout, plot, jedec, plot, jedec]))
        dots = ["", "", "." * (rows // 16), "." * rows, "." * (rows // 16), "." * rows]
        for k, want in enumerate(dots, 1):
            check.equal(f"{what}: console after answer {k}", after_answer(console, k), want)


def check_names_and_console(programs, check):
    """The names the working directory is searched for: any case, the design file
    protected, an output file replaced under the name as typed, directories refused;
    and the console gone."""
    for pins in (40, 84):
        design = expected(f"z{pins}_empty", "design.vql")
        opening = banner(pins) + SOURCE_PROMPT + LF
        refused = opening + OUTPUT_PROMPT + LF + DISK_ERROR + RESTART + LF
        cases = [
            # (what, files before, answers, console expected or None for a full session, files after)
            ("design name in another case", {"design.vql": design}, "DESIGN.VQL\nOUT.LST\nQ\nN\n", None,
             {"design.vql": design, "OUT.LST": session_file([])}),
            ("output file replaced, name as typed", {"design.vql": design, "OLD.LST": "old"},
             "design.vql\nold.lst\nQ\nN\n", None, {"design.vql": design, "old.lst": session_file([])}),
            ("missing design file", {"design.vql": design}, "NOPE.VQL\nN\n", opening + DISK_ERROR + RESTART + LF,
             {"design.vql": design}),
            ("output naming the design file", {"design.vql": design}, "design.vql\nb:Design.Vql\nN\n", refused,
             {"design.vql": design}),
            ("a directory as output file", {"design.vql": design, "SUBDIR": None}, "design.vql\nsubdir\nN\n",
             refused, {"design.vql": design, "SUBDIR": None}),
        ]
        if programs.windows:
            # Device names answer in every directory on Windows; none is an output file.
            cases += [(f"the device {device} as output file", {"design.vql": design}, f"design.vql\n{device}\nN\n",
                       refused, {"design.vql": design}) for device in ("NUL", "con", "COM1", "lpt1.lst")]
        for what, before, answers, want, after in cases:
            console, files, status = programs.run(pins, before, answers)
            what = f"zedrax{pins} {what}"
            check.equal(what + ": exit status", str(status), "0")
            if want is None:
                check.equal(what + ": ending", console[-len(MENU + LF + RESTART + LF):], MENU + LF + RESTART + LF)
            else:
                check.equal(what + ": console", console, want)
            check.equal(what + ": files", repr(sorted(files.items())), repr(sorted(after.items())))
        # A console that has gone away ends the run quietly at the first prompt.
        console, files, status = programs.run(pins, {"design.vql": design}, "design.vql\nOUT.LST\nQ\nN\n", True)
        check.equal(f"zedrax{pins} closed console: exit status", str(status), "0")
        check.equal(f"zedrax{pins} closed console: files", repr(sorted(files)), repr(["design.vql"]))


def example_cases():
    """The examples with expected reports: name, design bytes, pin count (from the part type)."""
    for name in sorted(os.listdir(os.path.join(EXAMPLES, "expected"))):
        design = read(os.path.join(EXAMPLES, name + ".PLD"))
        yield name, design, 40 if design[3:8] == "57K09" else 84


def bypass_warning(path, design):
    """Where the warning of an 84-pin design's combinatorial sets begins: its first "=" equation."""
    lines = design.replace("\r\n", "\n").split("\n")
    names = 0
    for number, line in enumerate(lines[4:], start=5):
        text = line.split(";")[0]
        if names >= 84:
            first = text.split()
            if len(first) > 1 and first[1] == "=" or len(first) == 1 and text.rstrip().endswith("="):
                return f"{path}:{number}:1: warning: set "
            if first and first[0] in ("FUNCTION", "DESCRIPTION"):
                return ""
        else:
            names += len(text.split())
    return ""


def example_reports(name):
    return [read(os.path.join(EXAMPLES, "expected", name, g)) for _, g, _, _ in REPORTS]


def check_examples(programs, check):
    """Each example through a whole session of its program, every report to the output file."""
    for name, design, pins in example_cases():
        console, files, status = programs.run(pins, {name + ".PLD": design}, name + ".PLD\nREPORT.LST\nE\nO\nP\nJ\nQ\nN\n")
        what = f"{name} session"
        check.equal(what + ": exit status", str(status), "0")
        check.equal(what + ": ending", console[-len(MENU + LF + RESTART + LF):], MENU + LF + RESTART + LF)
        check.equal(what + ": output file", files.get("REPORT.LST"), session_file(example_reports(name)))


def check_zedrax_build(programs, check):
    """zedrax build of each example: the standard JEDEC file next to the design, in
    a directory of its own; the listing, the output file of a session answering
    E, O, P and J; the JEDEC file again on standard output."""
    separator = "\\" if programs.windows else "/"
    for name, design, pins in example_cases():
        standard = read(os.path.join(EXAMPLES, "expected", name, "standard.jed"))
        path = "v1.designs" + separator + name + ".PLD"
        out, files, status = programs.run("zedrax", {"v1.designs/" + name + ".PLD": design}, "",
                                          args=["build", path, "--listing", name + ".LST"])
        what = f"zedrax build {path}"
        check.equal(what + ": exit status", str(status), "0")
        # No warning; a design whose title holds "SEC" gets the note that the security fuse is blown.
        messages = out + programs.errors
        # The note stands at the word that holds the first "SEC" of the title.
        title = design.split("\n")[0]
        word = title.find("SEC", 8)
        while word > 0 and title[word - 1].isascii() and title[word - 1].isalpha():
            word -= 1
        note = path + ":1:" + str(word + 1) + ": note: the security fuse is blown"
        secured = "SEC" in title[8:80]
        # An 84-pin design with "=" outputs is warned, at its first such equation, that the
        # standard file's fuse list holds no bypass fuses.
        bypass = bypass_warning(path, design) if pins == 84 else ""
        if bypass:
            check.equal(what + ": bypass warning", str(bypass in messages), "True")
            messages = messages[:messages.find(bypass)]
        check.equal(what + ": messages", messages[:len(note)] if secured else messages, note if secured else "")
        check.equal(what + ": files", repr(sorted(files)),
                    repr(sorted([name + ".LST", "v1.designs", os.path.join("v1.designs", name + ".PLD"),
                                 os.path.join("v1.designs", name + ".jed")])))
        check.equal(what + ": JEDEC file", files.get(os.path.join("v1.designs", name + ".jed")), standard)
        check.equal(what + ": listing", files.get(name + ".LST"), session_file(example_reports(name)))
        out, files, status = programs.run("zedrax", {name + ".PLD": design}, "", args=["build", "-o", "-", name + ".PLD"])
        check.equal(f"zedrax build -o - {name}: standard output", out, standard)
    # Files that cannot be read or written: status 2, the reason, nothing new.
    demo = read(os.path.join(EXAMPLES, "DEMO.PLD"))
    for args, message in [
            (["build", "MISSING.PLD"], "cannot read MISSING.PLD: No such file or directory"),
            (["build", "sub"], "cannot read sub: it is a directory"),
            (["build", "-o", "." + separator + "DEMO.PLD", "DEMO.PLD"], "refusing to overwrite the design file DEMO.PLD"),
            (["build", "-o", "nowhere" + separator + "x.jed", "DEMO.PLD"], "cannot write nowhere"),
    ]:
        what = "zedrax " + " ".join(args)
        out, files, status = programs.run("zedrax", {"DEMO.PLD": demo, "sub": None}, "", args=args)
        check.equal(what + ": exit status", str(status), "2")
        check.equal(what + ": message", message in programs.errors, True)
        check.equal(what + ": files", repr(sorted(files.items())), repr(sorted({"DEMO.PLD": demo, "sub": None}.items())))
    # A device as the target is written in place, never replaced.
    device = "NUL" if programs.windows else "/dev/null"
    out, files, status = programs.run("zedrax", {"DEMO.PLD": demo}, "", args=["build", "-o", device, "DEMO.PLD"])
    check.equal(f"zedrax build -o {device}: exit status", str(status), "0")
    check.equal(f"zedrax build -o {device}: files", repr(sorted(files)), repr(["DEMO.PLD"]))


# --- wine -------------------------------------------------------------------------

def find_tool(name, fallback):
    return shutil.which(name) or (fallback if os.access(fallback, os.X_OK) else None)


def start_wine(build_dir):
    """Readies a wine prefix in the build directory and keeps its server running, so
    that each program starts in a fraction of a second; returns wine64 and the
    wineserver to stop at the end (None when it was running already)."""
    wine = find_tool("wine64", "/usr/lib/wine/wine64") or shutil.which("wine")
    server = find_tool("wineserver", "/usr/lib/wine/wineserver64")
    if wine is None or server is None:
        sys.exit("wine64 and wineserver are needed for --wine")
    os.environ["WINEDEBUG"] = "-all"
    os.environ.setdefault("WINEPREFIX", os.path.join(os.path.abspath(build_dir), "wineprefix"))
    os.makedirs(os.environ["WINEPREFIX"], exist_ok=True)
    started = time.monotonic()
    # A server that already runs for this prefix (exit status 2) is used as it is, and left running.
    if subprocess.run([server, "-p"]).returncode != 0:
        server = None
    subprocess.run([wine, "wineboot.exe", "-i"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The first program of a new prefix can still fail to start while wine ends
    # its set-up; one that changes nothing takes that start.
    subprocess.run([wine, "cmd.exe", "/c", "exit"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    print(f"wine prefix {os.environ['WINEPREFIX']} ready in {time.monotonic() - started:.1f} s")
    return wine, server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--wine", action="store_true", help="run the .exe files under wine64")
    args = parser.parse_args()
    wine = server = None
    if args.wine:
        wine, server = start_wine(args.build_dir)
    programs = Programs(args.build_dir, wine)
    check = Check()
    started = time.monotonic()
    try:
        check_reports(programs, check)
        check_compiled_repeats(programs, check)
        check_names_and_console(programs, check)
        check_examples(programs, check)
        check_zedrax_build(programs, check)
    finally:
        if server:
            subprocess.run([server, "-k"])
    print(f"{check.count - check.failures} of {check.count} comparisons passed"
          f" in {time.monotonic() - started:.1f} s")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
