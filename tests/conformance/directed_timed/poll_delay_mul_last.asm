; The polling delay after a 4-cycle instruction. Timer 0 counts from FFF0
; from cycle 12 (after SETB TR0) and overflows in cycle 27, the last of a MUL
; (cycles 24-27): the flag is polled in the next cycle, during the next MUL
; (28-31), which then ends with the 2-cycle call: the handler's A5 is reached
; after 33 cycles, 22 counts: 0006.
;! expect stop undefined-opcode
;! expect pc 000b
;! expect cycles 33
;! expect sfr 8a 06
;! expect sfr 8c 00
        .area CODE (ABS)
        .org 0
        sjmp main
        .org 0x0b
        .db 0xa5
        .org 0x40
main:   mov tmod,#0x01
        mov tl0,#0xf0
        mov th0,#0xff
        mov ie,#0x82
        setb tr0
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        mul ab
        mul ab
