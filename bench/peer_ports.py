#!/usr/bin/env python3
"""The ports of a Verilog model (zedrax build --verilog) for bench/verilator_driver.cpp:

  peer_ports.py MODEL.v > peer_ports.h

writes peer_port(model, name), the address of the port of that name in the
Verilated model (nullptr for none), and peer_is_output(name).
"""
import re
import sys

ports = []
for line in open(sys.argv[1]):
    m = re.match(r"\s*(input|output)\s+(wire|reg)\s+(\w+)", line)
    if m:
        ports.append((m.group(3), m.group(1) == "output"))
print("#pragma once\n#include <cstring>\n")
print("inline unsigned char* peer_port(Vmodel* m, const char* name) {")
for name, _ in ports:
    print('  if (std::strcmp(name, "%s") == 0) return &m->%s;' % (name, name))
print("  return nullptr;\n}\n")
print("inline bool peer_is_output(const char* name) {")
for name, out in ports:
    if out:
        print('  if (std::strcmp(name, "%s") == 0) return true;' % name)
print("  return false;\n}")
