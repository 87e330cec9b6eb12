; A running timer goes on counting through the 2-cycle hardware call. Timer
; 0 runs from a one-cycle SETB TR0 to the one-cycle CLR TR0 that opens the
; Timer 1 handler; between them: SETB TF1 1, MOV IE 2 (one more instruction
; must follow), NOP 1, the call 2: 6 cycles, so 7 counts. (s51's call takes
; one cycle: 6 counts.)
;! expect stop undefined-opcode
;! expect iram 30 07
;! expect iram 31 00
;! expect cycles 18
        .area CODE (ABS)
        .org 0
        sjmp main
        .org 0x1b
        clr tr0
        reti
        .org 0x40
main:   mov tmod,#0x01
        setb tr0
        setb tf1
        mov ie,#0x88
        nop
        mov 0x30,tl0
        mov 0x31,th0
        .db 0xa5
