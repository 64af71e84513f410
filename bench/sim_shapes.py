#!/usr/bin/env python3
"""Designs and tables of the shapes that bench/sim_cost measures.

  sim_shapes.py design SHAPE            the design file, on standard output
  sim_shapes.py table SHAPE VECTORS     a table file of VECTORS vectors, every
                                        output X (zedrax sim --fill gives the levels)
  sim_shapes.py list                    the shapes, one a line

Every pin is named P<number>. The shapes (device, then what they hold):
  worst40/worst84   every output pair at its 16 terms of 8 literals of inputs
                    and registered outputs (bench/write_design), a clock column
  comb40/comb84     the same with every output combinatorial: their columns read X
  unused40/unused84 three pairs in four used (combinatorial, 4 to 8 literals a
                    term), the rest of the rows left intact; a 32 / 64 column table
  sparse40/sparse84 one output of one term; the table drives every input
  cols31/cols32     the 40-pin worst case with a table of 31 / 32 columns (the
                    last outputs unchecked); cols33 is worst40
  cols64            the 84-pin worst case, a table of 64 columns; cols65 is worst84
  xin40/xin84       the worst case with one input value in eight X
"""
import random
import subprocess
import sys
import os

DEVICES = {
    40: dict(part="57K09", pins=40, clock=5,
             inputs=[6, 7, 8, 9, 11, 12, 13, 14, 26, 27, 28, 29, 31, 32, 33, 34],
             outputs=[1, 2, 3, 4, 17, 18, 19, 20, 21, 22, 23, 24, 37, 38, 39, 40]),
    84: dict(part="93K41", pins=84, clock=9,
             inputs=list(range(1, 9)) + list(range(35, 51)) + list(range(77, 85)),
             outputs=list(range(14, 30)) + list(range(56, 72))),
}

SHAPES = ["worst40", "worst84", "comb40", "comb84", "unused40", "unused84", "sparse40", "sparse84",
          "cols31", "cols32", "cols64", "xin40", "xin84"]


def device_of(shape):
    return 84 if shape.endswith("84") or shape in ("cols64", "cols65") else 40


def write_design_output(device, *args):
    tool = os.environ["WRITE_DESIGN"]
    return subprocess.run([tool, str(device), *args], check=True, capture_output=True).stdout.decode()


def design_text(shape):
    device = device_of(shape)
    d = DEVICES[device]
    if shape.startswith(("worst", "cols", "xin")):
        return write_design_output(device)
    if shape.startswith("comb"):
        return write_design_output(device, "combinatorial")
    rng = random.Random(1)
    lines = ["VQL%s SHAPE %s" % (d["part"], shape.upper()), "SECOND", "THIRD", "FOURTH"]
    line = ""
    for pin in range(1, d["pins"] + 1):
        word = "P%d" % pin
        if len(line) + 1 + len(word) > 76:
            lines.append(line)
            line = ""
        line = word if not line else line + " " + word
    lines.append(line)
    if shape.startswith("sparse"):
        a, b = d["inputs"][:2]
        lines.append("P%d = P%d * /P%d" % (d["outputs"][0], a, b))
    else:  # unused: the first three quarters of the outputs
        used = d["outputs"][:len(d["outputs"]) * 3 // 4]
        for out in used:
            line = "P%d =" % out
            for t in range(8):
                chosen = rng.sample(d["inputs"], rng.randint(4, 8))
                for i, pin in enumerate(chosen):
                    word = ("/" if rng.random() < 0.5 else "") + "P%d" % pin
                    op = (" " if t == 0 else " + ") if i == 0 else "*"
                    if len(line) + len(op) + len(word) > 76:
                        lines.append(line)
                        line = op.strip()
                    else:
                        line += op
                    line += word
            lines.append(line)
    return "".join(l + "\r\n" for l in lines)


def table_text(shape, count):
    device = device_of(shape)
    d = DEVICES[device]
    clocked = not shape.startswith(("comb", "unused", "sparse"))
    inputs = d["inputs"]
    outputs = d["outputs"]
    if shape.startswith("sparse"):
        outputs = outputs[:1]
    columns = 1 + len(inputs) + len(outputs) if clocked else len(inputs) + len(outputs)
    wanted = {"cols31": 31, "cols32": 32, "cols64": 64}.get(shape, columns)
    outputs = outputs[:len(outputs) - (columns - wanted)]
    x_share = 0.125 if shape.startswith("xin") else 0.0
    rng = random.Random(2)
    names = (["P%d" % d["clock"]] if clocked else []) + ["P%d" % p for p in inputs + outputs]
    out = ["FUNCTION TABLE", " ".join(names)]
    tail = " X" * len(outputs)
    for _ in range(count):
        values = ["C"] if clocked else []
        for _ in inputs:
            r = rng.random()
            values.append("X" if r < x_share else ("0" if r < x_share + (1 - x_share) / 2 else "1"))
        out.append(" ".join(values) + tail)
    return "".join(l + "\r\n" for l in out)


def main():
    if sys.argv[1:2] == ["list"]:
        print("\n".join(SHAPES))
    elif len(sys.argv) == 3 and sys.argv[1] == "design":
        sys.stdout.write(design_text(sys.argv[2]))
    elif len(sys.argv) == 4 and sys.argv[1] == "table":
        sys.stdout.write(table_text(sys.argv[2], int(sys.argv[3])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
