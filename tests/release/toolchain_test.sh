#!/usr/bin/env bash
# The README's commands for building a program, each run as printed on a
# small program (prog.c, prog.asm) in a scratch folder, and the result run in
# batch mode to its verdict: SDCC's C compiler, SDCC's assembler and linker,
# and as31. A tool that is not installed is skipped with a message.
# usage: toolchain_test.sh TARNO
set -u
tarno=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cd "$scratch" || exit 1
ran=0

# Every program writes 2A to P1 and then 00 to FE, its verdict.
verdict() {
    "$tarno" --batch "$1" --exit-on sfr:FE --timeout 10 --dump internal:0:1 2>"$scratch/err" </dev/null
    local status=$?
    [[ $status == 0 ]] || fail "$1 ended with status $status: $(cat "$scratch/err")"
    grep -q '(exit-on)' "$scratch/err" || fail "$1 did not reach its verdict: $(cat "$scratch/err")"
    ran=$((ran + 1))
}

if command -v sdcc >/dev/null; then
    cat >prog.c <<'C'
#include <8051.h>
__sfr __at(0xFE) verdict;
void main(void)
{
    P1 = 0x2A;
    verdict = P1 == 0x2A ? 0 : 1;
}
C
    sdcc -mmcs51 --debug prog.c >"$scratch/log" 2>&1 || fail "sdcc -mmcs51 --debug prog.c: $(cat "$scratch/log")"
    [[ -f prog.cdb ]] || fail "sdcc --debug wrote no prog.cdb"
    verdict prog.ihx
    rm -f prog.*
fi

if command -v sdas8051 >/dev/null && command -v sdld >/dev/null; then
    cat >prog.asm <<'ASM'
        .area   CODE (ABS)
        .org    0x0000
start:  mov     0x90,#0x2A
        mov     0xFE,#0
        sjmp    start
ASM
    { sdas8051 -plosgff prog.rel prog.asm && sdld -i prog.ihx prog.rel; } >"$scratch/log" 2>&1 ||
        fail "sdas8051/sdld: $(cat "$scratch/log")"
    verdict prog.ihx
    rm -f prog.*
fi

if command -v as31 >/dev/null; then
    printf '        .org    0\nstart:  mov     0x90, #0x2A\n        mov     0xFE, #0\n        sjmp    start\n' >prog.asm
    as31 -Fhex prog.asm >"$scratch/log" 2>&1 || fail "as31 -Fhex prog.asm: $(cat "$scratch/log")"
    verdict prog.hex
    rm -f prog.*
fi

if ((ran == 0)); then
    echo "none of sdcc, sdas8051 and as31 installed: skipped"
    exit 77
fi
echo "$ran of the README's build commands made programs that reach their verdict"
