#!/usr/bin/env bash
# End-to-end scenarios of the L prompt and program file names on the real screen.
# Usage: load_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

# The L prompt: a box from column 10 to 69 on rows 10-12; the field starts at
# column 22 of row 11 and has 47 cells before the right border at column 69.
field_row=11
field_column=22
field_cells=47
border_column=69

start_in_work() {
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno "$@"
    e2e_skip_banner
}

open_load_prompt() {
    e2e_keys l
    e2e_wait_for 'Load file? '
}

# The right border of the box and everything right of it on the field's row
# are as they were before the prompt.
expect_nothing_past_the_box() {
    local before=$1 line
    line="$(e2e_row $field_row)"
    [[ "${line:border_column:1}" == "│" ]] || e2e_fail "the box's right border is covered: \"$line\""
    [[ "${line:border_column+1}" == "${before:border_column+1}" ]] ||
        e2e_fail "the field drew into the memory window: \"$line\" was \"$before\""
}

case "$scenario" in
load-field-border)
    # 49 characters, then more: the field scrolls inside its box.
    start_in_work
    before="$(e2e_row $field_row)"
    open_load_prompt
    e2e_keys PageUp
    e2e_tmux send-keys -t e2e -l "$(printf 'n%.0s' {1..48})Z"
    e2e_wait_for 'nnnnZ'
    expect_nothing_past_the_box "$before"
    # The cursor stands after the text, on the box's last cell.
    e2e_expect_at $field_row $field_column "$(printf 'n%.0s' {1..45})Z "
    e2e_tmux send-keys -t e2e -l "$(printf 'm%.0s' {1..30})Y"
    e2e_wait_for 'mmmmY'
    expect_nothing_past_the_box "$before"
    e2e_keys Home
    e2e_wait_for "Load file? nnnnnnnnnn"
    expect_nothing_past_the_box "$before"
    e2e_keys Escape
    e2e_wait_gone 'Load file? '
    e2e_terminate
    ;;
load-field-replace)
    # The remembered name is replaced by a shorter one typed over it, with no
    # tail of the old one; an editing key first keeps it to be edited.
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/a-longer-program.hex"
    cp "$SOURCE_DIR/examples/count.hex" "$E2E_WORK/count.hex"
    start_in_work a-longer-program.hex
    open_load_prompt
    e2e_wait_for 'Load file? a-longer-program.hex'
    e2e_tmux send-keys -t e2e -l 'count.hex'
    e2e_wait_for 'Load file? count.hex'
    e2e_expect_at $field_row $field_column "count.hex$(printf ' %.0s' $(seq $((field_cells - 9))))"
    e2e_keys Enter
    e2e_wait_for 'count.hex: 20 bytes loaded'
    open_load_prompt
    e2e_wait_for 'Load file? count.hex'
    e2e_keys End
    e2e_tmux send-keys -t e2e -l 'x'
    e2e_wait_for 'Load file? count.hexx'
    e2e_keys Escape
    e2e_wait_gone 'Load file? '
    # F1 shows the page that says so.
    open_load_prompt
    e2e_keys F1
    e2e_wait_for 'Text - First character typed replaces the name;'
    e2e_keys Escape
    e2e_wait_gone 'String input'
    e2e_keys Escape
    e2e_wait_gone 'Load file? '
    e2e_terminate
    ;;
load-long-path)
    # A path far longer than the field's box loads from the command line and
    # from L, and the message window shows it shortened in the middle.
    deep="$E2E_WORK/a-build-folder/with/several/levels/of/sub-folders/below/it/as/real/ones/have"
    mkdir -p "$deep"
    cp "$SOURCE_DIR/examples/count.hex" "$deep/count-program.hex"
    cp "$SOURCE_DIR/examples/hello.hex" "$deep/hello-program.hex"
    path="$deep/count-program.hex"
    ((${#path} > 100)) || { echo "FAIL: the path is only ${#path} characters" >&2; exit 1; }
    # Longer than a shell line on the screen: started from a script.
    printf '%q %q; echo "exit=$?"\n' "$E2E_BINARY" "$path" >"$E2E_WORK/run.sh"
    e2e_start_shell
    e2e_type "cd $E2E_WORK && bash run.sh"
    e2e_keys Enter
    e2e_wait_for '>>> TARNO <<<'
    e2e_skip_banner
    e2e_expect_at 20 1 "${path:0:20}...${path: -26}: 20 bytes loaded"
    open_load_prompt
    e2e_keys End
    e2e_wait_for 'count-program.hex'
    e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
    e2e_tmux send-keys -t e2e -l 'hello-program.hex'
    e2e_wait_for 'hello-program.hex'
    e2e_keys Enter
    e2e_wait_for 'hello-program.hex: '
    typed="$deep/hello-program.hex"
    e2e_expect_at 22 1 "${typed:0:20}...${typed: -26}: 51 bytes loaded"
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS: $scenario"
