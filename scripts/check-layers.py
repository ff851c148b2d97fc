#!/usr/bin/env python3
"""Checks every #include "..." of src/ and apps/ against the folder rules in docs/architecture.md.

Usage: check-layers.py [ROOT]   (ROOT: the source tree, default: this script's parent folder)
Exit status 0 when every include is allowed, 1 with one line per offending include otherwise.
"""
import fnmatch
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def unit_of_parts(parts, ruled):
    """The folder that a path's components name: engine, a three-part folder with a rule of its own
    (game/sdk/datamodels), or the first two components (game/board); None for anything else."""
    if parts[0] == "engine":
        return "engine"
    if parts[0] not in ("game", "devices", "tools", "apps"):
        return None
    if len(parts) >= 4 and "/".join(parts[:3]) in ruled:
        return "/".join(parts[:3])
    if len(parts) >= 3:
        return parts[0] + "/" + parts[1]
    return None


def unit_of_include(path, ruled):
    """The folder an include path names (None: a local include or a third-party header)."""
    return unit_of_parts(path.split("/"), ruled)


def unit_of_file(rel, ruled):
    """The folder a source file belongs to (src/game/board/X.cpp -> game/board)."""
    parts = rel.parts
    if parts[0] == "src":
        parts = parts[1:]
    return unit_of_parts(list(parts), ruled)


def within(target, unit):
    """A folder may include its own sub-folders (game/sdk includes game/sdk/datamodels)."""
    return target == unit or target.startswith(unit + "/")


def read_rules(doc):
    text = doc.read_text(encoding="utf-8")
    match = re.search(r"```layers\n(.*?)```", text, re.S)
    if not match:
        sys.exit(f"{doc}: no ```layers block")
    allowed, exceptions, forbidden = {}, set(), []
    for number, line in enumerate(match.group(1).splitlines(), 1):
        line = line.strip()
        if not line:
            continue
        if line.startswith("except "):
            source, _, target = line[len("except "):].partition("->")
            exceptions.add((source.strip(), target.strip()))
        elif line.startswith("forbid "):
            units, _, headers = line[len("forbid "):].partition(":")
            forbidden.append((units.split(), headers.split()))
        elif "->" in line:
            source, _, targets = line.partition("->")
            allowed[source.strip()] = targets.split()
        else:
            sys.exit(f"{doc}: rule line {number} not understood: {line}")
    return allowed, exceptions, forbidden


def matches(unit, patterns):
    """Whether a folder, or a folder it lies in, is one of the patterns: a rule that allows
    game/sdk allows game/sdk/datamodels too."""
    parts = unit.split("/")
    names = ["/".join(parts[:n]) for n in range(len(parts), 0, -1)]
    return any(fnmatch.fnmatchcase(name, p) for name in names for p in patterns)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    allowed, exceptions, forbidden = read_rules(root / "docs" / "architecture.md")
    problems = []
    files = 0
    for top in ("src", "apps"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
                continue
            files += 1
            rel = path.relative_to(root)
            unit = unit_of_file(rel, allowed)
            if unit is None:
                continue
            if unit not in allowed:
                problems.append(f"{rel}: the folder {unit} has no rule in docs/architecture.md")
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                kind, included = match.group(1), match.group(2)
                line = text.count("\n", 0, match.start()) + 1
                if kind == "<":
                    header = included.split("/")[0].split(".")[0]
                    for units, headers in forbidden:
                        if matches(unit, units) and any(header.startswith(h) for h in headers):
                            problems.append(f"{rel}:{line}: {unit} may not include <{included}>")
                    continue
                target = unit_of_include(included, allowed)
                if target is None or within(target, unit):
                    continue
                if matches(target, allowed[unit]) or (rel.as_posix(), target) in exceptions:
                    continue
                problems.append(f"{rel}:{line}: {unit} may not include {included} ({target})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the folder rules of docs/architecture.md")
        return 1
    print(f"{files} files follow the folder rules of docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
