#!/usr/bin/env bash
# Each source folder includes only the folders below it, as the link lines say:
# console, cpu and symbols stand alone, io sits on cpu, the debugger (C values and expressions,
# with no screen, for every front end) on symbols, cpu and io, views on cpu, console, io,
# symbols and the debugger, shell on all of them,
# and batch mode, the second front end, on shell's command line and serial links
# and on the code window's line of text. main.cpp, the entry point that chooses
# between the screen and batch mode, sits above both.
# Usage: check_includes.sh <source directory>
set -u
src="$1/src"
declare -A allowed=(
    [console]="console"
    [cpu]="cpu"
    [io]="io cpu"
    [symbols]="symbols"
    [debugger]="debugger symbols cpu io"
    [views]="views io cpu console symbols debugger"
    [shell]="shell views io cpu console symbols debugger"
    [batch]="batch shell views io cpu console symbols debugger"
)
entry="$src/shell/main.cpp"
status=0
for dir in "${!allowed[@]}"; do
    while IFS=: read -r file line include; do
        [[ $file == "$entry" ]] && continue
        target=${include#*\"}
        target=${target%%/*}
        [[ " ${allowed[$dir]} " == *" $target "* ]] && continue
        echo "FAIL: ${file#"$1"/}:$line includes $target/ (allowed: ${allowed[$dir]})" >&2
        status=1
    done < <(grep -Hn '^#include "[a-z_]*/' "$src/$dir"/*.h "$src/$dir"/*.cpp 2>/dev/null)
done
# Every folder of src/ has its rule, so that a new layer cannot go unchecked.
for folder in "$src"/*/; do
    name=$(basename "$folder")
    [[ -v allowed[$name] ]] && continue
    echo "FAIL: src/$name/ has no rule here" >&2
    status=1
done
exit $status
