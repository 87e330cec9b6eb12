#!/usr/bin/env bash
# The README's five-minute walk-through, key for key as it is written there,
# from the source folder as a new user runs it: each step's keys must give
# what the step says they give. When a step's keys change, the README's step
# changes with this scenario.
# Usage: walkthrough_e2e.sh <path of tarno> <source directory>

E2E_BINARY=$1
SOURCE_DIR=$2
source "$(dirname "$0")/tmux_driver.sh"

e2e_start_shell
e2e_type "cd $(printf '%q' "$SOURCE_DIR")"
e2e_keys Enter
e2e_start_tarno examples/count.hex
e2e_skip_banner

# 1. Step: Space a few times, into the subroutine; F1 lists the commands, Esc closes the list.
e2e_keys Space Space Space Space
e2e_wait_for 'PC  :000D'
e2e_keys F1
e2e_wait_for ' Emulator commands '
e2e_keys Escape
e2e_wait_gone 'Emulator commands'

# 2. Breakpoint: B, 000D and Enter.
e2e_keys b
e2e_wait_for 'Add breakpoint at (CR=PC)? '
e2e_tmux send-keys -t e2e -l '000D'
e2e_keys Enter
e2e_wait_for 'Breakpoints: 000D'

# 3. Run: G and Enter stop at the breakpoint.
e2e_keys g
e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
e2e_keys Enter
e2e_wait_for ', Stopped at 000D after '

# 4. Traceback: T, Up one back, Esc leaves.
e2e_keys t
e2e_wait_for 'Traceback position:    0'
e2e_keys Up
e2e_wait_for 'Traceback position:    1'
e2e_keys Escape
e2e_wait_gone 'Traceback position'

# 5. Animate: K and Enter drop the breakpoint, A and Enter animate, 1 to 9
#    set the pace, Esc stops.
e2e_keys k
e2e_wait_for 'Kill all breakpoints ? Y'
e2e_keys Enter
e2e_wait_gone 'Kill all breakpoints'
e2e_screen | grep -q '^│Breakpoints: *│$' || e2e_fail "K and Enter left a breakpoint"
e2e_keys a
e2e_wait_for 'Animate how many instructions (CR=Non-stop)? '
e2e_keys Enter
e2e_wait_for 'Animating at 000D'
e2e_keys 9
e2e_wait_for 'Pace 9'
e2e_keys Escape
e2e_wait_for 'Animating at 000D, Stopped at '

# 6. The serial terminal: L, the name typed over the old one and Enter; G and
#    Enter; the greeting and the echo; Esc opens the run menu, whose first
#    item ends the run.
e2e_keys l
e2e_wait_for 'Load file? examples/count.hex'
e2e_tmux send-keys -t e2e -l 'examples/greeting.hex'
e2e_keys Enter
e2e_wait_for 'examples/greeting.hex: 100 bytes loaded'
e2e_keys g
e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
e2e_keys Enter
e2e_wait_for 'Hello from the 8051! Type something and it comes back.'
e2e_tmux send-keys -t e2e -l 'echo me'
e2e_wait_for 'echo me'
e2e_keys Escape
e2e_wait_for 'End simulation'
e2e_wait_for 'Send ESCAPE'
e2e_wait_for 'Zoom window'
e2e_keys Enter
e2e_wait_for 'echo me, Stopped at '

# 7. Leave: Esc and Y.
e2e_terminate
