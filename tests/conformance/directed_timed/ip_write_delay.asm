; A write to IP delays the interrupt by one instruction, as one to IE does.
; Inside the Timer 0 handler (low) TF1 is set while it is low too, so it
; waits; ORL IP,#08 raises it above the handler in progress, and after one
; more instruction it pre-empts: the Timer 1 handler finds 25 = 2. (s51 lets
; it in right after the ORL: 25 = 1.)
; Cycles: SJMP 2, MOV SP 2, SETB 1, MOV IE 2, NOP 1 (8); call 2 + LJMP 2,
; SETB 1, INC 1, ORL 2, INC 1 (17); call 2 + LJMP 2 + MOV 2 + RETI 2 (25);
; INC 1, RETI 2 (28); NOP 1 = 29.
;! expect stop undefined-opcode
;! expect iram 30 02
;! expect iram 25 03
;! expect cycles 29
        .area CODE (ABS)
        .org 0
        sjmp main
        .org 0x0b
        ljmp low
        .org 0x1b
        ljmp high
        .org 0x40
main:   mov sp,#0x5f
        setb tf0
        mov ie,#0x8a
        nop
        nop
        .db 0xa5
low:    setb tf1
        inc 0x25
        orl ip,#0x08
        inc 0x25
        inc 0x25
        reti
high:   mov 0x30,0x25
        reti
