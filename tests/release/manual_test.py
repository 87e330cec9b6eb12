#!/usr/bin/env python3
"""The manual page against the program.
usage: manual_test.py options|version|render SOURCE_DIR MANUAL TARNO
  options  every option --help lists is in the manual page, and every option
           the manual page names is in --help
  version  the page's version is the program's, and CHANGELOG.md has its section
  render   groff renders the page without a warning (skipped without groff)"""
import re
import shutil
import subprocess
import sys

SKIP = 77


def option_names(text):
    """Long options (--name) and switches (/Name) named in a text."""
    long_options = set(re.findall(r"(?<![\w/-])--[a-z][a-z0-9]*(?:-[a-z0-9]+)*", text))
    switches = set(re.findall(r"(?<![\w/.-])/[A-Z][a-z]+", text))
    return long_options | switches


def manual_text(source):
    """The page's source with groff's escapes for dashes and fonts taken out."""
    text = re.sub(r"^\.\\\".*$", "", source, flags=re.M)  # comments
    # The examples also run other programs, with options of their own.
    text = re.sub(r"^\.SH EXAMPLES$.*?(?=^\.SH )", "", text, flags=re.M | re.S)
    text = text.replace("\\-", "-").replace("\\c", "")
    text = re.sub(r"\\f[BIRP]", "", text)
    text = re.sub(r"\\\(\w\w", " ", text)
    return text


def main():
    check, source_dir, manual, tarno = sys.argv[1:5]
    page = open(manual, encoding="utf-8").read()
    if check == "options":
        help_text = subprocess.run([tarno, "--help"], capture_output=True, text=True, timeout=10).stdout
        in_help, in_manual = option_names(help_text), option_names(manual_text(page))
        failures = [f"{name} is in tarno --help but not in the manual page (docs/tarno.1.in)"
                    for name in sorted(in_help - in_manual)]
        failures += [f"{name} is in the manual page (docs/tarno.1.in) but not in tarno --help"
                     for name in sorted(in_manual - in_help)]
        for line in failures:
            print("FAIL:", line)
        if not in_help:
            print("FAIL: tarno --help lists no option")
            return 1
        print(f"{len(in_help)} options in both: {' '.join(sorted(in_help))}")
        return 1 if failures else 0
    if check == "version":
        version = subprocess.run([tarno, "--version"], capture_output=True, text=True, timeout=10).stdout.split()
        header = re.search(r'^\.TH TARNO 1 "[^"]*" "tarno ([^"]+)"', page, flags=re.M)
        if not header:
            print("FAIL: no .TH line with the version in", manual)
            return 1
        if version != ["tarno", header.group(1)]:
            print(f"FAIL: the manual page says tarno {header.group(1)}, tarno --version says {' '.join(version)}")
            return 1
        changelog = open(f"{source_dir}/CHANGELOG.md", encoding="utf-8").read()
        if not re.search(rf"^## \[{re.escape(header.group(1))}\] - \d{{4}}-\d{{2}}-\d{{2}}$", changelog, flags=re.M):
            print(f"FAIL: CHANGELOG.md has no section \"## [{header.group(1)}] - YYYY-MM-DD\"")
            return 1
        print("the manual page, CHANGELOG.md and tarno --version say", " ".join(version))
        return 0
    if check == "render":
        if not shutil.which("groff"):
            print("groff not found (Debian package groff-base): skipped")
            return SKIP
        done = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", manual], capture_output=True, text=True,
                              timeout=30)
        if done.returncode != 0 or done.stderr:
            print("FAIL: groff -man -Tutf8 -ww warns:\n" + done.stderr)
            return 1
        print("groff renders the manual page without a warning")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
