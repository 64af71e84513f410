#!/usr/bin/env python3
"""Checks the layer stack: every source folder includes only folders below it.

Usage: check_layers.py [ROOT]

The stack, lowest first. Folders on one level are peers and include neither
the other. Programs, tests, benchmarks and fuzz targets stand on top of all.
A folder of sources that the stack does not name is an error, so a new folder
gets its place here before it is used; so is a CMakeLists.txt whose list of
the core's folders differs from the stack's.
"""
import pathlib
import re
import sys

STACK = [
    ["base"],
    ["devices"],
    ["fuses"],
    ["records"],
    ["design"],
    ["frontend"],
    ["jedec"],
    ["sim", "compiler"],
    ["reports"],
    ["synth"],
    ["session", "cli", "proofs"],
    ["programs"],
]
ON_TOP = {"tests", "bench", "fuzz"}
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def level_of(folder):
    for level, folders in enumerate(STACK):
        if folder in folders:
            return level
    return None


def check(root):
    faults = []
    core = [f for level in STACK[:-1] for f in level]
    cmake = (root / "CMakeLists.txt").read_text()
    listed = re.search(r"set\(ZEDRAX_LAYERS ([^)]*)\)", cmake)
    if listed is None or listed.group(1).split() != core:
        faults.append(f"CMakeLists.txt: ZEDRAX_LAYERS must list {' '.join(core)}, lowest first")
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root)
        if relative.parts[0].startswith(".") or relative.parts[0].startswith("build"):
            continue
        folder = relative.parts[0]
        if len(relative.parts) == 1:
            faults.append(f"{relative}: a source file outside every folder of the stack")
            continue
        if folder in ON_TOP:
            continue
        own = level_of(folder)
        if own is None:
            faults.append(f"{relative}: the folder {folder}/ has no place in the layer stack")
            continue
        text = path.read_text(errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target == folder:
                continue
            line = text.count("\n", 0, match.start()) + 1
            other = level_of(target)
            if other is None:
                faults.append(f"{relative}:{line}: includes {target}/, which has no place in the layer stack")
            elif other >= own:
                where = "beside" if other == own else "above"
                faults.append(f"{relative}:{line}: includes {target}/, which stands {where} {folder}/")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer stack")
        return 1
    print("every folder includes only folders below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
