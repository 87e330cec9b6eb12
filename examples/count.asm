; Count: a loop for breakpoints and animation. R7 counts up and shows on
; P1; every time it wraps, R6 counts one more. The subroutine gives the
; traceback a call and a return to walk through.
; Build: scripts/assemble.sh examples/count.asm examples/count.hex
        .area   CODE (ABS)
        .org    0x0000

start:  mov     r7,#0
        mov     r6,#0
loop:   inc     r7
        acall   show
        cjne    r7,#0,loop
        inc     r6
        sjmp    loop

show:   mov     P1,r7
        mov     a,r6
        add     a,r7
        mov     0x30,a          ; the sum, to watch in the memory window
        ret
