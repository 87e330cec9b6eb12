#!/usr/bin/env python3
"""Real batch reports against docs/report.schema.json, the schema's stop names
against the stop table, and every field the schema requires seen in a report,
in the order of the schema's properties.
usage: report_schema_test.py SOURCE_DIR TARNO"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile

SKIP = 77


def intel_hex(data, address=0):
    record = [len(data), address >> 8, address & 0xFF, 0] + list(data)
    line = ":" + "".join("%02X" % b for b in record) + "%02X" % (-sum(record) & 0xFF)
    return line + "\n:00000001FF\n"


# (name, program bytes, extra arguments, serial input, expected stop)
RUNS = [
    ("self-loop with dumps", [0x74, 0x48, 0xF5, 0x99, 0x80, 0xFE],
     ["--dump", "internal:0:10", "--dump", "data:FFF0:10", "--dump", "program:0:6"], None, "self-loop"),
    ("undefined opcode", [0x00, 0xA5], [], None, "undefined-opcode"),
    ("count", [0x04, 0x80, 0xFD], ["--max", "1000"], None, "count"),
    ("breakpoint", [0x00, 0x00, 0x00, 0x80, 0xFE], ["--break", "2"], None, "breakpoint"),
    ("input ended", [0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5], [], "hi", "input-ended"),
    ("timeout", [0x04, 0x80, 0xFD], ["--timeout", "0.1"], None, "timeout"),
    ("exit-on", [0x90, 0xFF, 0xFF, 0x74, 0x01, 0xF0, 0x80, 0xFE], ["--exit-on", "data:FFFF"], None, "exit-on"),
    ("watchpoint", [0x75, 0x30, 0x05, 0x80, 0xFE], ["--watch", "internal:30:w==05"], None, "watchpoint"),
    ("timed", [0x04, 0x80, 0xFD], ["--timed", "--max", "1000"], None, "count"),
    ("symbols", [0x00, 0x80, 0xFE], ["--symbols", "SYMBOLS"], None, "self-loop"),
]

# What the symbols run reads: a NoICE file, the simplest of the symbol files.
SYMBOLS = "DEF main 0x0000\n"

# Fields that only some runs carry, each of which one of the runs above must show.
OPTIONAL_SEEN = ["watchpoint", "function", "c_line", "cycles", "seconds", "xtal"]


def table_stop_names(source):
    text = (source / "src/cpu/run_stops.h").read_text()
    return [name for name in re.findall(r'\{RunStop::\w+, "([^"]*)"', text) if name]


def main():
    source, tarno = pathlib.Path(sys.argv[1]), sys.argv[2]
    try:
        import jsonschema
    except ImportError:
        print("python3 has no jsonschema (Debian package python3-jsonschema): skipped")
        return SKIP
    schema = json.loads((source / "docs/report.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []

    documented = schema["properties"]["stop"]["enum"]
    table = table_stop_names(source)
    for name in table:
        if name not in documented:
            failures.append(f"stop {name!r} of src/cpu/run_stops.h is missing from the schema's stop enum")
    for name in documented:
        if name not in table:
            failures.append(f"stop {name!r} of the schema's stop enum is not in src/cpu/run_stops.h")

    seen = set()
    with tempfile.TemporaryDirectory(prefix="tarno-schema-") as scratch:
        folder = pathlib.Path(scratch)
        for name, program, extra, serial_input, stop in RUNS:
            hex_file = folder / "prog.hex"
            hex_file.write_text(intel_hex(program))
            (folder / "symbols.noi").write_text(SYMBOLS)
            extra = [str(folder / "symbols.noi") if arg == "SYMBOLS" else arg for arg in extra]
            args = [tarno, "--batch", str(hex_file), "--json"] + extra
            if serial_input is not None:
                (folder / "input.txt").write_text(serial_input)
                args += ["--stdin", str(folder / "input.txt")]
            done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            out = done.stdout.decode()
            if not out.endswith("}\n") or out.count("\n") != 1:
                failures.append(f"{name}: not one object on one line: {out!r}")
                continue
            report = json.loads(out)
            for error in validator.iter_errors(report):
                failures.append(f"{name}: {'/'.join(map(str, error.path)) or 'report'}: {error.message}")
            if report.get("stop") != stop:
                failures.append(f"{name}: stop {report.get('stop')!r}, expected {stop!r}")
            # The fields come in the order the schema lists them, optional ones in their places.
            documented_order = [field for field in schema["properties"] if field in report]
            if list(report) != documented_order:
                failures.append(f"{name}: fields in the order {list(report)}, the schema's is {documented_order}")
            seen.update(report)
    for field in schema["required"] + OPTIONAL_SEEN:
        if field not in seen:
            failures.append(f"the schema documents {field!r}, which no report carried")
    for line in failures:
        print("FAIL:", line)
    if not failures:
        print(f"{len(RUNS)} reports match docs/report.schema.json")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
