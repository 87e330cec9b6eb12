#!/usr/bin/env bash
# The picture of the screen in README.md: TARNO on examples/hello.hex in an
# 80x25 tmux pane, stepped until it has sent its first character, as text. The
# README's copy is checked against this script's output by the test
# release.screen-capture; after a change to the screen, put the new output in its place:
#   scripts/screen-capture.sh build/tarno > /tmp/screen.txt
# usage: scripts/screen-capture.sh TARNO [EXAMPLE]
set -euo pipefail
tarno=$(realpath "${1:?usage: $0 TARNO [EXAMPLE]}")
example=${2:-$(dirname "$0")/../examples/hello.hex}
example=$(realpath "$example")
command -v tmux >/dev/null || { echo "$0: tmux not found (Debian package tmux)" >&2; exit 77; }

socket="tarno-capture-$$"
work=$(mktemp -d)
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
unset TMUX

wait_for() {
    local deadline=$((SECONDS + 10))
    until tmux_ capture-pane -p -t capture | grep -qF -- "$1"; do
        ((SECONDS < deadline)) || { echo "$0: \"$1\" did not appear" >&2; exit 1; }
        sleep 0.1
    done
}

# The example is copied so that the screen shows the same short name wherever the checkout is.
cp "$example" "$work/hello.hex"
tmux_ new-session -d -x 80 -y 25 -s capture -c "$work" \
    env -i PATH="$PATH" HOME="$work" TERM=tmux-256color LC_ALL=C.UTF-8 "$tarno" hello.hex
tmux_ set-option -g status off >/dev/null
wait_for '>>> TARNO <<<'
tmux_ send-keys -t capture x
wait_for 'Press F1 for help'
# Eleven steps: the program has sent its H and kept it at 30.
for _ in $(seq 11); do tmux_ send-keys -t capture Space; done
wait_for 'PC  :0016'
wait_for 'Press F1 for helpH'
# The last key's drawing may still be on its way: wait until two looks agree.
previous=""
for _ in $(seq 50); do
    current=$(tmux_ capture-pane -p -t capture)
    [[ $current == "$previous" ]] && break
    previous=$current
    sleep 0.1
done
printf '%s\n' "$current" | sed 's/[[:space:]]*$//'
