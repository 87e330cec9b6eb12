; The polling delay. Timer 0 counts from FFF0 in the cycle after SETB TR0
; (cycle 11): the 16th count, in cycle 27, overflows and sets TF0 in the last
; (only) cycle of a NOP. The flag is polled in the next cycle, so one more
; NOP runs (cycle 28); then the 2-cycle call: the handler's first byte, an
; A5 that stops the run, is reached after 30 cycles. Timer 0 has counted 19
; times by then: 0003. (s51 calls right after the NOP that set the flag, in
; one cycle: 28.)
;! expect stop undefined-opcode
;! expect pc 000b
;! expect cycles 30
;! expect sfr 8a 03
;! expect sfr 8c 00
;! expect sfr 88 10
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
        nop
        nop
        nop
        nop
