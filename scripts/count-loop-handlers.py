#!/usr/bin/env python3
"""Counts the run loop's handlers that a coverage profile shows entered.

usage: count-loop-handlers.py EXPORT.json SOURCE.cpp
EXPORT.json is `llvm-cov export` of a binary built with clang's source-based
coverage; SOURCE.cpp the file of the threaded loop. The handlers are written
out by macros, so llvm-cov's line figures lump each set together: here every
handler is one macro expansion, entered when any region in it ran. The sets
are found at the lines that write them out, TARNO_HANDLER_SET(TARNO_HANDLER,
<set>) and TARNO_PAIR_SET.
"""
import json
import re
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    export, source = sys.argv[1:]
    sets = {}
    with open(source) as f:
        for number, text in enumerate(f, 1):
            match = re.match(r"\s*TARNO_HANDLER_SET\(TARNO_HANDLER, (\w+)\)\s*$", text)
            if match:
                sets[number] = (match.group(1) + " handlers", 256)
            elif re.match(r"\s*TARNO_PAIR_SET\s*$", text):
                sets[number] = ("pair handlers", 64)
    with open(export) as f:
        functions = json.load(f)["data"][0]["functions"]
    loops = [f for f in functions if "runLoop" in f["name"]]
    if not sets or not loops:
        print("count-loop-handlers: no threaded loop found in", source, file=sys.stderr)
        return 1
    loop = max(loops, key=lambda f: len(f["regions"]))
    # A region: line, column, end line, end column, count, file, expanded file, kind.
    expansions, counts = {}, {}
    for line, _, _, _, count, file, expanded, kind in loop["regions"]:
        if kind == 1:
            expansions.setdefault(file, []).append((line, expanded))
        elif kind == 0:
            counts[file] = max(counts.get(file, 0), count)

    def entered(file):
        return counts.get(file, 0) > 0 or any(entered(e) for _, e in expansions.get(file, []))

    for line, top in expansions.get(0, []):
        if line not in sets:
            continue
        name, size = sets[line]
        # Down the rows of 16 to the handlers themselves.
        level = [top]
        while level and len(level) < size:
            level = [e for file in level for _, e in expansions.get(file, [])]
        print(f"{name}: {sum(map(entered, level))} of {len(level)} entered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
