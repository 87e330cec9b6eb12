# Drives one TARNO in a private tmux server at 80x25; sourced by the scenarios.
# Every scenario gets its own socket so that scenarios run in parallel.

set -u

E2E_SOCKET="tarno-e2e-$$-${RANDOM}"
# How long a wait for the screen goes on at the most: a safety net, never
# the wait itself, long enough for a machine whose every core is busy.
E2E_TIMEOUT="${E2E_TIMEOUT:-60}"
E2E_WORK="$(mktemp -d)"
export LC_ALL=C.UTF-8
unset TMUX  # a private server even when the tests run inside tmux

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
    e2e_tmux kill-server >/dev/null 2>&1
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    e2e_screen >&2
    echo "----------------" >&2
    exit 1
}

# A shell in an 80x25 pane with a plain prompt and a clean environment. It
# keeps no history file: killed with the server, it would write one into the
# work folder after the folder is gone.
e2e_start_shell() {
    e2e_tmux new-session -d -x 80 -y 25 -s e2e \
        env -i PATH="$PATH" HOME="$E2E_WORK" HISTFILE= TERM=tmux-256color LC_ALL=C.UTF-8 PS1='e2e$ ' \
        bash --norc --noprofile || { echo "FAIL: tmux would not start" >&2; exit 1; }
    e2e_tmux set-option -g status off >/dev/null
    e2e_wait_for 'e2e$'
}

e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

# Screen row (0-24) as text.
e2e_row() { e2e_screen | sed -n "$(($1 + 1))p"; }

# Polls the screen until the text appears, up to E2E_TIMEOUT seconds.
e2e_wait_for() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < deadline)); do
        e2e_screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    e2e_fail "\"$1\" did not appear"
}

e2e_wait_gone() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < deadline)); do
        e2e_screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    e2e_fail "\"$1\" did not go away"
}

e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# Types a command line without running it, so that what precedes the program
# can be captured with the command on screen.
e2e_type() {
    e2e_tmux send-keys -t e2e -l -- "$1"
    e2e_wait_for "$1"
}

# Asserts that text stands on a screen row at a column (both from 0).
e2e_expect_at() {
    local row=$1 column=$2 text=$3 line
    line="$(e2e_row "$row")"
    [[ "${line:column:${#text}}" == "$text" ]] ||
        e2e_fail "expected \"$text\" at row $row column $column, row is \"$line\""
}

# An Intel HEX file of the bytes (hexadecimal) at 0000.
write_hex() {
    local file=$1 sum=0 byte record
    shift
    record=$(printf '%02X000000' "$#")
    sum=$#
    for byte in "$@"; do
        record+=$byte
        sum=$((sum + 16#$byte))
    done
    printf ':%s%02X\n:00000001FF\n' "$record" $(((256 - sum % 256) % 256)) >"$file"
}

# Runs TARNO with the given arguments and waits for the banner.
e2e_start_tarno() {
    local command="$E2E_BINARY"
    local arg
    for arg in "$@"; do command+=" $(printf '%q' "$arg")"; done
    e2e_type "$command; echo \"exit=\$?\""
    e2e_keys Enter
    e2e_wait_for '>>> TARNO <<<'
}

# Past the banner with a key, to the command loop.
e2e_skip_banner() {
    e2e_keys x
    e2e_wait_for 'Press F1 for help'
}

e2e_terminate() {
    e2e_keys Escape
    e2e_wait_for 'Terminate TARNO ? Y'
    e2e_keys y
    e2e_wait_for 'exit=0'
}

# Scenarios of C programs end with 77, CTest's skip, where SDCC is not there.
e2e_require_sdcc() {
    command -v sdcc >/dev/null && return
    echo "SKIP: sdcc is not installed (Debian package sdcc)"
    exit 77
}

# The two-file C fixture, as copied into $E2E_WORK (and perhaps changed
# there), compiled a file at a time and linked into prog.ihx, as a project's
# makefile builds it; the arguments are SDCC's flags for every step.
e2e_build_two_files() {
    (cd "$E2E_WORK" && sdcc -mmcs51 "$@" -c main.c && sdcc -mmcs51 "$@" -c util.c &&
        sdcc -mmcs51 "$@" -o prog.ihx main.rel util.rel) >/dev/null 2>&1 ||
        e2e_fail "sdcc could not build the two-file fixture"
}
