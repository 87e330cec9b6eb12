; The polling delay inside a 4-cycle instruction. Timer 0 counts from FFF0
; from cycle 12 (after SETB TR0) and overflows in cycle 27, the third of a MUL
; (cycles 25-28): the flag is polled in its last cycle, so the call follows
; this MUL (29-30): the handler's A5 is reached after 30 cycles, 19 counts:
; 0003.
;! expect stop undefined-opcode
;! expect pc 000b
;! expect cycles 30
;! expect sfr 8a 03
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
        nop
        mul ab
        mul ab
