#!/usr/bin/env bash
# Each source folder includes only the folders below it, as the link lines say:
# console and cpu stand alone, io sits on cpu, views on cpu and console, and
# shell on all of them.
# Usage: check_includes.sh <source directory>
set -u
src="$1/src"
declare -A allowed=(
    [console]="console"
    [cpu]="cpu"
    [io]="io cpu"
    [views]="views cpu console"
    [shell]="shell views io cpu console"
)
status=0
for dir in "${!allowed[@]}"; do
    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%/*}
        [[ " ${allowed[$dir]} " == *" $target "* ]] && continue
        echo "FAIL: ${file#"$1"/}:$line includes $target/ (allowed: ${allowed[$dir]})" >&2
        status=1
    done < <(grep -Hn '^#include "[a-z_]*/' "$src/$dir"/*.h "$src/$dir"/*.cpp 2>/dev/null)
done
exit $status
