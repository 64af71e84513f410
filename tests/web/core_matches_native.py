#!/usr/bin/env python3
"""The page's WebAssembly core against the native zedrax: the same command
lines, on every example and on designs with errors, must give the same exit
status, standard output, errors and files, byte for byte.

usage: core_matches_native.py --web BUILD-WEB/web --native PATH/TO/zedrax
"""
import argparse
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def latin1(data: bytes) -> str:
    return data.decode("latin1")


def misspelt(text: str) -> str:
    """The design with the first name on the right of its first equation
    misspelt, so that it names no pin."""
    lines = text.split("\n")
    for at, line in enumerate(lines):
        m = re.search(r"(:?=)\s*/?([A-Za-z][A-Za-z0-9]*)", line)
        if at >= 4 and m:
            lines[at] = line[: m.end(2)] + "QX" + line[m.end(2):]
            return "\n".join(lines)
    raise AssertionError("no equation found")


def wrong_level(text: str) -> str:
    """The design with the last output level of its function table's first
    vector that expects H or L turned round."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.strip().upper().startswith("FUNCTION TABLE"))
    for at in range(start + 1, len(lines)):
        body = lines[at].split(";")[0]
        levels = [m for m in re.finditer(r"(?<![A-Za-z0-9/])[HL](?![A-Za-z0-9])", body)]
        if re.match(r"^\s*[-=]", body) or not levels:
            continue
        last = levels[-1]
        flipped = "L" if last.group() == "H" else "H"
        lines[at] = lines[at][: last.start()] + flipped + lines[at][last.end():]
        return "\n".join(lines)
    raise AssertionError("no vector with an output level found")


def jobs_for(name: str, text: str, jedec: str) -> list:
    stem = name.rsplit(".", 1)[0]
    design = {name: text}
    with_jedec = {name: text, stem + ".jed": jedec}
    return [
        {"files": design, "args": ["build", "--listing", stem + ".lst", "--svg", stem + ".svg", "--equations", name],
         "wanted": [stem + ".jed", stem + ".lst", stem + ".svg"]},
        {"files": design, "args": ["check", name], "wanted": []},
        {"files": design, "args": ["sim", "--fill", name], "wanted": []},
        {"files": design, "args": ["sim", name], "wanted": []},
        {"files": design, "args": ["vectors", "-o", stem + ".vec", name], "wanted": [stem + ".vec"]},
        {"files": with_jedec, "args": ["equiv", name, stem + ".jed"], "wanted": []},
        {"files": with_jedec, "args": ["view", "--svg", stem + ".view.svg", "--design", name, stem + ".jed"],
         "wanted": [stem + ".view.svg"]},
        {"files": {name: misspelt(text)}, "args": ["check", name], "wanted": []},
        {"files": {name: wrong_level(text)}, "args": ["sim", name], "wanted": []},
    ]


# Designs whose faults the examples do not show: bytes no text holds, a cut
# header, an unknown part type, and a function table given apart.
EXTRA_JOBS = [
    {"files": {"nul.pld": "VQL57K09 A\r\nB\r\nC\r\nD\r\nA\x00B\r\n"}, "args": ["check", "nul.pld"], "wanted": []},
    {"files": {"short.pld": "VQL57K09 A\nB\n"}, "args": ["build", "short.pld"], "wanted": ["short.jed"]},
    {"files": {"part.pld": "VQL99X99 A\nB\nC\nD\n"}, "args": ["build", "part.pld"], "wanted": ["part.jed"]},
    {"files": {}, "args": ["build", "missing.pld"], "wanted": []},
    {"files": {}, "args": ["--version"], "wanted": []},
]


def run_native(native: pathlib.Path, job: dict) -> dict:
    with tempfile.TemporaryDirectory() as work:
        folder = pathlib.Path(work)
        for name, text in job["files"].items():
            (folder / name).write_bytes(text.encode("latin1"))
        done = subprocess.run([str(native)] + job["args"], cwd=folder, capture_output=True, timeout=120)
        files = {}
        for name in job["wanted"]:
            path = folder / name
            files[name] = latin1(path.read_bytes()) if path.exists() else None
        return {"status": done.returncode, "output": latin1(done.stdout), "errors": latin1(done.stderr),
                "files": files}


def run_web(web: pathlib.Path, jobs: list) -> list:
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as listing:
        json.dump(jobs, listing)
    try:
        done = subprocess.run(["node", str(SOURCE / "tests/web/run_core.js"), str(web), listing.name],
                              capture_output=True, timeout=600)
    finally:
        pathlib.Path(listing.name).unlink()
    if done.returncode != 0:
        sys.exit("the module did not run: " + done.stderr.decode("utf-8", "replace")[-2000:])
    return json.loads(done.stdout.decode("utf-8"))


def first_line(record: dict, command: str) -> str:
    """A diagnostic record's message as zedrax prints it, control characters escaped."""
    place = "zedrax " + command
    if record["file"]:
        place = record["file"]
        if record["line"]:
            place += f":{record['line']}" + (f":{record['column']}" if record["column"] else "")
    text = "".join(f"\\x{ord(c):02X}" if ord(c) < 32 or ord(c) == 127 else c for c in record["text"])
    return f"{place}: {record['severity']}: {text}"


def first_difference(a: str, b: str) -> str:
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"at byte {at}: native {a[at:at + 60]!r}, web {b[at:at + 60]!r}"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, type=pathlib.Path)
    parser.add_argument("--native", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.native = args.native.resolve()
    if shutil.which("node") is None:
        print("SKIP: node (Debian package nodejs) is not installed")
        return 77
    if not args.native.exists():
        sys.exit(f"no native zedrax at {args.native}: build it first, or name it with -DZEDRAX_NATIVE=PATH")

    jobs = []
    examples = sorted((SOURCE / "examples").glob("*.PLD"))
    for example in examples:
        text = latin1(example.read_bytes())
        built = run_native(args.native, {"files": {example.name: text}, "args": ["build", example.name],
                                         "wanted": [example.stem + ".jed"]})
        jobs += jobs_for(example.name, text, built["files"][example.stem + ".jed"])
    jobs += EXTRA_JOBS

    failures = 0
    web_results = run_web(args.web, jobs)
    for job, web in zip(jobs, web_results):
        native = run_native(args.native, job)
        label = "zedrax " + " ".join(job["args"])
        for part in ("status", "output", "errors"):
            if native[part] != web[part]:
                failures += 1
                detail = first_difference(native[part], web[part]) if part != "status" else ""
                print(f"FAIL {label}: {part} differs {native[part] if part == 'status' else ''} "
                      f"{web[part] if part == 'status' else ''} {detail}")
        for name in job["wanted"]:
            a, b = native["files"][name], web["files"][name]
            if a != b:
                failures += 1
                print(f"FAIL {label}: {name} differs: " +
                      ("one of them is missing" if a is None or b is None else first_difference(a, b)))
        # The records the page shows: each message's first line, in order.
        printed = re.findall(r"^\S.*?: (?:error|warning|note): .*$", native["errors"], re.M)
        recorded = [first_line(record, job["args"][0]) for record in web["diagnostics"]]
        if recorded != printed:
            failures += 1
            print(f"FAIL {label}: the records {recorded} are not the messages {printed}")
    kinds = {(j["args"][0], n["status"]) for j, n in zip(jobs, web_results)}
    print(f"{len(jobs)} command lines on {len(examples)} examples and {len(EXTRA_JOBS)} other cases; "
          f"(command, status) seen: {sorted(kinds)}")
    if failures:
        print(f"{failures} differences")
        return 1
    print("the module gives the native bytes for every command line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
