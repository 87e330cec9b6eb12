; Clobber: a byte that changes behind the program's back. The byte at 40
; holds 5A, which the program checks after every pass; each pass fills the
; 16-byte buffer at 30-3F with one more byte than the pass before, from 1
; to 17 (the bug: it should stop at 16). On the pass that fills 17 bytes
; the check finds 40 changed and the program stops on the A5 at broken.
; Who wrote 40? See "Stepping back" in README.md.
; Build: scripts/assemble.sh examples/clobber.asm examples/clobber.hex
        .area   CODE (ABS)
        .org    0x0000

start:  mov     sp,#0x60
        mov     0x40,#0x5A      ; the byte the program checks
        mov     r7,#0           ; how many bytes the next pass fills
loop:   inc     r7
        cjne    r7,#18,pass     ; lengths 1 to 17 for a buffer of 16
        mov     r7,#1
pass:   acall   fill
        mov     a,0x40
        cjne    a,#0x5A,broken
        sjmp    loop
broken: .db     0xA5            ; stops the run: 40 has changed

fill:   mov     r0,#0x30        ; the buffer, 30-3F
        mov     a,r7
        mov     r2,a
next:   mov     a,r2
        mov     @r0,a           ; the byte R2 counts down to
        inc     r0
        djnz    r2,next
        ret
