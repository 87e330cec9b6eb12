#!/usr/bin/env bash
# End-to-end scenarios of the full-screen program as a user sees it.
# Usage: shell_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

status_line='Code and data are separate, Hardware emulation is disabled'

centred_column() { echo $((1 + (78 - ${#1}) / 2)); }

case "$scenario" in
banner)
    e2e_start_shell
    e2e_start_tarno
    e2e_expect_at 7 "$(centred_column '>>> TARNO <<<')" '>>> TARNO <<<'
    e2e_expect_at 9 "$(centred_column 'A PC based 8051/52 simulator.')" 'A PC based 8051/52 simulator.'
    e2e_expect_at 11 "$(centred_column 'Release 1.3')" 'Release 1.3'
    usage='Use: TARNO [filename] [/Hardware[:baud] /Mono /Overlay /Reset /Swapcom]'
    e2e_expect_at 13 "$(centred_column "$usage")" "$usage"
    # F1 ends the wait and must not reach the command loop as a command.
    e2e_keys F1
    e2e_wait_for 'Press F1 for help'
    e2e_wait_gone '>>> TARNO <<<'
    # Had F1 opened the help page, this Esc would close it instead of asking.
    e2e_keys Escape
    e2e_wait_for 'Terminate TARNO ? Y'
    e2e_screen | grep -qF 'Emulator commands' && e2e_fail "the banner key was taken as a command"
    e2e_keys y
    e2e_wait_for 'exit=0'
    ;;
status)
    e2e_start_shell
    e2e_start_tarno
    e2e_skip_banner
    e2e_expect_at 19 1 "$status_line"
    e2e_expect_at 20 1 'Press F1 for help'
    e2e_terminate
    ;;
overlay)
    e2e_start_shell
    e2e_start_tarno /overlay
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are overlapped, Hardware emulation is disabled'
    e2e_terminate
    ;;
load)
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/hello.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno hello.hex
    e2e_skip_banner
    e2e_expect_at 19 1 "$status_line"
    e2e_expect_at 20 1 'hello.hex: '
    e2e_expect_at 21 1 'Press F1 for help'
    e2e_terminate
    ;;
help)
    e2e_start_shell
    e2e_start_tarno
    e2e_skip_banner
    e2e_keys F1
    e2e_wait_for ' Emulator commands '
    e2e_expect_at 3 8 ' Emulator commands '
    help_lines=(
        'A    - Animate execution       F2   - Set disassembler address'
        'B    - set a Breakpoint        F3   - Setup serial port'
        'C    - Change a register       space- Step one instruction'
        'D    - edit Data memory        Up   - Backup  IRAM one line'
        'F    - Function registers      Down - Advance IRAM one line'
        'G    - Go: execute program     PgUp - Backup  IRAM one page'
        'I    - edit Internal memory    PgDn - Advance IRAM one page'
        'J    - Jump to PC display      Esc  - Terminate TARNO'
        'K    - Kill all breakpoints    E    - Examine a variable'
        'L    - Load program file       M    - code window Mode'
        'N    - Next code page          S    - Step one C line'
        'P    - edit Program memory     O    - step Over a call'
        'R    - Remove a breakpoint     U    - step oUt of a function'
        'T    - Traceback viewer        W    - set/remove Watchpoint'
        'V    - Vector to interrupt     H    - breakpoint Hit condition'
        '                               Bksp - Step back one instruction'
        '                               X    - back to break/watchpoint'
    )
    for i in "${!help_lines[@]}"; do
        e2e_expect_at $((4 + i)) 9 "${help_lines[i]}"
    done
    # Only Esc leaves the page.
    e2e_keys Enter Space
    sleep 0.3
    e2e_expect_at 3 8 ' Emulator commands '
    e2e_keys Escape
    e2e_wait_gone 'Emulator commands'
    e2e_expect_at 19 1 "$status_line"
    e2e_terminate
    ;;
terminate-no)
    e2e_start_shell
    e2e_start_tarno
    e2e_skip_banner
    e2e_keys Escape
    e2e_wait_for 'Terminate TARNO ? Y'
    e2e_expect_at 11 30 'Terminate TARNO ? Y'
    e2e_keys n
    e2e_wait_gone 'Terminate TARNO'
    # Still running: the command loop answers F1.
    e2e_keys F1
    e2e_wait_for 'Emulator commands'
    e2e_keys Escape
    e2e_wait_gone 'Emulator commands'
    e2e_screen | grep -qF 'exit=' && e2e_fail "TARNO ended after N"
    e2e_terminate
    ;;
terminate-yes)
    e2e_start_shell
    e2e_keys 'echo before-tarno' Enter
    e2e_wait_for 'before-tarno'
    command="$E2E_BINARY; echo \"exit=\$?\""
    e2e_type "$command"
    before="$(e2e_screen)"  # trailing blank rows drop out here
    e2e_keys Enter
    e2e_wait_for '>>> TARNO <<<'
    e2e_skip_banner
    e2e_terminate
    e2e_wait_for 'exit=0'
    after="$(e2e_screen)"
    [[ "$after" == "$before"* ]] || e2e_fail "the screen before TARNO did not come back"
    ;;
long-name)
    # Longer than any path the system opens: refused before the screen starts.
    long_name="$(printf 'x%.0s' {1..4096}).hex"
    "$E2E_BINARY" "$long_name" >"$E2E_WORK/out" 2>"$E2E_WORK/err" </dev/null
    status=$?
    ((status == 2)) || { echo "FAIL: a 4100-byte name gave exit status $status" >&2; exit 1; }
    grep -qxF "tarno: the file name is 4100 bytes long; a path has at most 4095" "$E2E_WORK/err" ||
        { echo "FAIL: the message was \"$(head -c 200 "$E2E_WORK/err")\"" >&2; exit 1; }
    ;;
refused-options)
    # What the screen cannot take is refused in one line with status 2, from a
    # terminal too, before the screen is touched; nothing is taken as a file.
    refused() {
        local expected=$1
        shift
        "$E2E_BINARY" "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err" </dev/null
        status=$?
        ((status == 2)) || { echo "FAIL: $* gave exit status $status" >&2; exit 1; }
        [[ "$(cat "$E2E_WORK/err")" == "$expected" ]] ||
            { echo "FAIL: $* said \"$(head -c 300 "$E2E_WORK/err" | od -c | head -5)\"" >&2; exit 1; }
        [[ -s "$E2E_WORK/out" ]] && { echo "FAIL: $* wrote to standard output" >&2; exit 1; }
        return 0
    }
    hex="$SOURCE_DIR/examples/hello.hex"
    refused 'tarno: unknown option --frobnicate' --frobnicate "$hex"
    refused 'tarno: unknown switch /Q' "$hex" /Q
    refused 'tarno: --watch is an option of batch mode (--batch); --max is an option of batch mode (--batch)' \
        --watch internal:30:w --max 5 "$hex"
    refused 'tarno: --xtal belongs to timed mode: add --timed' --xtal 12M "$hex"
    refused 'tarno: unknown option --\x1B[2J' $'--\e[2J' "$hex"
    # Batch mode names an unknown switch too, rather than a second program file.
    "$E2E_BINARY" --batch "$hex" /Q >/dev/null 2>"$E2E_WORK/err" </dev/null
    status=$?
    ((status == 2)) || { echo "FAIL: --batch with /Q gave exit status $status" >&2; exit 1; }
    [[ "$(head -n 1 "$E2E_WORK/err")" == 'tarno: unknown switch /Q' ]] ||
        { echo "FAIL: --batch with /Q said \"$(head -n 1 "$E2E_WORK/err")\"" >&2; exit 1; }
    # The same refusals from a terminal: the shell gets its line back untouched.
    cp "$hex" "$E2E_WORK/hello.hex"
    ln -s "$E2E_BINARY" "$E2E_WORK/tarno"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_type "./tarno --json hello.hex; echo \"exit=\$?\""
    e2e_keys Enter
    e2e_wait_for 'exit=2'
    e2e_screen | grep -qxF 'tarno: --json is an option of batch mode (--batch)' || e2e_fail "no refusal of --json"
    ;;
timed-option)
    # --timed is /Timed, with the clock of --xtal.
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/hello.hex"
    # A short name for the binary: the command line has to fit one row.
    ln -s "$E2E_BINARY" "$E2E_WORK/tarno"
    E2E_BINARY=./tarno
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno --timed --xtal 12M hello.hex
    e2e_skip_banner
    e2e_expect_at 20 1 'Timed mode at 12 MHz'
    e2e_terminate
    ;;
help-version)
    out="$("$E2E_BINARY" --version </dev/null)" || { echo "FAIL: --version exit status $?" >&2; exit 1; }
    [[ "$out" =~ ^tarno\ [0-9]+\.[0-9]+ ]] || { echo "FAIL: --version printed \"$out\"" >&2; exit 1; }
    out="$("$E2E_BINARY" /m --help </dev/null)" || { echo "FAIL: --help exit status $?" >&2; exit 1; }
    grep -qF 'tarno [filename] [/Hardware[:baud] /Mono /Overlay /Reset /Swapcom /Timed]' <<<"$out" ||
        { echo "FAIL: --help printed \"$out\"" >&2; exit 1; }
    ;;
alt-enter)
    # Alt-Enter arrives as Esc and CR at once: one Alt key, which answers nothing.
    e2e_start_shell
    e2e_start_tarno
    e2e_skip_banner
    e2e_keys Escape
    e2e_wait_for 'Terminate TARNO ? Y'
    e2e_keys M-Enter M-y
    sleep 0.5
    e2e_screen | grep -qF 'exit=' && e2e_fail "Alt-Enter answered the question"
    e2e_expect_at 11 30 'Terminate TARNO ? Y'
    e2e_keys n
    e2e_wait_gone 'Terminate TARNO'
    e2e_terminate
    ;;
utf8-name)
    # A UTF-8 name is shown by its characters and opened by its bytes, both
    # from the command line and typed into the L field.
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/prüf.hex"
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/größe.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno prüf.hex
    e2e_skip_banner
    [[ "$(e2e_row 20)" =~ ^.prüf\.hex:\ [0-9]+\ bytes\ loaded ]] || e2e_fail "the UTF-8 name was not shown as loaded"
    e2e_keys l
    e2e_wait_for 'Load file? '
    e2e_keys PageUp
    e2e_tmux send-keys -t e2e -l 'größe.hex'
    e2e_wait_for 'Load file? größe.hex'
    e2e_keys Enter
    e2e_wait_for 'größe.hex: '
    e2e_screen | grep -qE 'größe\.hex: [0-9]+ bytes loaded' || e2e_fail "the typed UTF-8 name was not shown as loaded"
    e2e_terminate
    ;;
small-terminal)
    # Behind the small-terminal notice keys are discarded and the banner's
    # wait does not run: after more than its eleven seconds there, the banner
    # still shows once the terminal is large enough.
    e2e_start_shell
    e2e_tmux resize-window -t e2e -x 60 -y 20
    e2e_type "$E2E_BINARY; echo \"exit=\$?\""
    e2e_keys Enter
    e2e_wait_for 'TARNO needs a terminal of at least 80x25'
    e2e_keys Escape y F1 Escape y
    sleep 12
    e2e_screen | grep -qF 'exit=' && e2e_fail "keys behind the notice ended TARNO"
    e2e_tmux resize-window -t e2e -x 80 -y 25
    e2e_wait_for '>>> TARNO <<<'
    e2e_expect_at 7 "$(centred_column '>>> TARNO <<<')" '>>> TARNO <<<'
    e2e_skip_banner
    e2e_screen | grep -qF 'Emulator commands' && e2e_fail "F1 behind the notice opened the help page"
    e2e_expect_at 19 1 "$status_line"
    e2e_terminate
    ;;
c-locale-frames)
    # No UTF-8 locale: the frames come from the terminal's line-drawing set,
    # whose characters tmux shows as the letters l q k x m j between SO (line
    # drawing on) and SI (off) in capture-pane -e.
    e2e_start_shell
    e2e_type "env -u LC_ALL LANG=C $E2E_BINARY; echo \"exit=\$?\""
    e2e_keys Enter
    e2e_wait_for '>>> TARNO <<<'
    capture() {
        raw="$(e2e_tmux capture-pane -p -e -t e2e | sed 's/\x1b\[[0-9;]*m//g')"
        [[ "$raw" == *$'\x0e'* ]] || e2e_fail "nothing was drawn in the line-drawing set"
        lines="$(tr -d '\016\017' <<<"$raw")"
    }
    row() { sed -n "$(($1 + 1))p" <<<"$lines"; }
    rule() { printf 'q%.0s' $(seq "$1"); }
    capture
    [[ "$(row 0)" == "l$(rule 78)k" ]] || e2e_fail "no banner frame at the top: $(row 0)"
    [[ "$(row 24)" == "m$(rule 78)j" ]] || e2e_fail "no banner frame at the bottom: $(row 24)"
    [[ "$(row 7)" == "x "*">>> TARNO <<<"*" x" ]] || e2e_fail "no banner sides: $(row 7)"
    e2e_skip_banner
    capture
    [[ "$(row 0)" == "l$(rule 41)kl$(rule 14)kl$(rule 19)k" ]] || e2e_fail "no window frames at the top: $(row 0)"
    [[ "$(row 18)" == "l$(rule 78)k" ]] || e2e_fail "no message window frame: $(row 18)"
    [[ "$(row 19)" == "x${status_line}"*x ]] || e2e_fail "no message window sides: $(row 19)"
    # A help page's double frame is drawn with the single lines of the set.
    e2e_keys F1
    e2e_wait_for 'Emulator commands'
    capture
    [[ "$(row 3)" == *"l Emulator commands q"*k* ]] || e2e_fail "no help page frame: $(row 3)"
    e2e_keys Escape
    e2e_wait_gone 'Emulator commands'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS: $scenario"
