; A handler that ends in RET, not RETI, leaves the interrupt system believing
; it still runs: a later low request (TF1) is not taken, however long it
; waits; once IP makes it high it is, after one more instruction.
; Cycles: SJMP 2, MOV SP 2, SETB 1, MOV IE 2, NOP 1 (8); call 2, INC 1, RET 2
; (13); SETB 1, NOP 1, NOP 1, MOV 2 (18); MOV IP 2 (20), NOP 1 (21); call 2,
; INC 1, RETI 2 (26); NOP 1 = 27.
;! expect stop undefined-opcode
;! expect iram 30 01
;! expect iram 31 01
;! expect iram 32 00
;! expect cycles 27
        .area CODE (ABS)
        .org 0
        sjmp main
        .org 0x0b
        inc 0x30
        ret
        .org 0x1b
        inc 0x31
        reti
        .org 0x40
main:   mov sp,#0x5f
        setb tf0
        mov ie,#0x8a
        nop
        setb tf1
        nop
        nop
        mov 0x32,0x31
        mov ip,#0x08
        nop
        nop
        .db 0xa5
