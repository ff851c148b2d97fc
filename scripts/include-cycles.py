#!/usr/bin/env python3
"""Counts the include cycles between units of src/ and apps/ (a unit is a .h with its .cpp).

Prints the number of units, the pairs of units that include each other, and the largest group of
units that all reach each other through includes (a strongly connected component), with its
members. Usage: scripts/include-cycles.py [ROOT]
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'#include "([^"]+)"')


def unit_of(path):
    stem = path.rsplit(".", 1)[0]
    return stem[4:] if stem.startswith("src/") else stem


def read_units(root):
    files = []
    for top in ("src", "apps"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names if n.endswith((".h", ".cpp"))]
    units = {unit_of(f) for f in files}
    edges = defaultdict(set)
    for f in files:
        u = unit_of(f)
        with open(os.path.join(root, f), errors="replace") as text:
            for m in INCLUDE.finditer(text.read()):
                target = m.group(1).rsplit(".", 1)[0]
                for candidate in (target, "apps/" + target):
                    if candidate in units and candidate != u:
                        edges[u].add(candidate)
    return units, edges


def strongly_connected(units, edges):
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(group)

    sys.setrecursionlimit(10000)
    for v in sorted(units):
        if v not in index:
            visit(v)
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    units, edges = read_units(root)
    pairs = sorted((a, b) for a in units for b in edges[a] if a < b and a in edges[b])
    largest = max(strongly_connected(units, edges), key=len)
    print(f"{len(units)} units, {len(pairs)} pairs that include each other, largest cycle group {len(largest)} units")
    for a, b in pairs:
        print(f"  pair: {a} <-> {b}")
    print("  largest group: " + ", ".join(sorted(largest)))


if __name__ == "__main__":
    main()
