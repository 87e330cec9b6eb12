#!/usr/bin/env bash
# The README's worked example of expressions, line for line: the block after
# <!-- expressions-example: FILE:LINE --> lists what E shows in the message
# window, each line "expression = value" or "expression: why". The example
# program is built as the README builds it, stopped at that line, and each
# expression is typed at E until its line stands in the message window.
# Usage: readme_expressions_e2e.sh <path of tarno> <source directory>

E2E_BINARY=$1
SOURCE_DIR=$2
source "$(dirname "$0")/tmux_driver.sh"

e2e_require_sdcc

marker=$(grep -m1 -o '<!-- expressions-example: [^ ]* -->' "$SOURCE_DIR/README.md")
[[ -n $marker ]] || e2e_fail "README.md has no <!-- expressions-example: FILE:LINE --> block"
stop=${marker#<!-- expressions-example: }
stop=${stop% -->}
awk -v marker="$marker" '
    $0 == marker { found = 1; next }
    found && /^```/ && !inside { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }
' "$SOURCE_DIR/README.md" >"$E2E_WORK/lines"
[[ -s $E2E_WORK/lines ]] || e2e_fail "the README's expressions block is empty"

cp "$SOURCE_DIR/examples/c_demo/demo.c" "$E2E_WORK/"
(cd "$E2E_WORK" && sdcc -mmcs51 --debug -o demo.ihx demo.c >/dev/null 2>&1) ||
    e2e_fail "sdcc could not build examples/c_demo/demo.c as the README builds it"
e2e_start_shell
e2e_type "cd $E2E_WORK"
e2e_keys Enter
e2e_start_tarno demo.ihx
e2e_skip_banner
e2e_wait_for 'Symbols from demo.cdb'
e2e_keys B
e2e_wait_for 'Add breakpoint at (CR=PC)?'
e2e_tmux send-keys -t e2e -l "$stop"
e2e_keys Enter
e2e_wait_for 'Breakpoints: '
e2e_keys G
e2e_wait_for 'Execute how many instructions'
e2e_keys Enter
e2e_wait_for 'Stopped at '

while IFS= read -r line; do
    # The expression is what stands before the value's " = " or the reason's ": ".
    expression=${line%% = *}
    [[ $expression == "$line" ]] && expression=${line%%: *}
    [[ $expression != "$line" ]] || e2e_fail "the README's line \"$line\" has neither \" = \" nor \": \""
    e2e_keys e
    e2e_wait_for 'Show variable?'
    e2e_tmux send-keys -t e2e -l "$expression"
    e2e_keys Enter
    e2e_wait_for "│$line"
done <"$E2E_WORK/lines"
e2e_terminate
