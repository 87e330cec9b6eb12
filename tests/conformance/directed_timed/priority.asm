; Two priority levels. TF0 (low) and TF1 (high, PT1) are both pending when
; the write to IE lets them in: after one more instruction the high one is
; taken first, and the low one waits through it, then through RETI and one
; more instruction of the main program. Inside the low handler a SETB TF1
; pre-empts it once the flag has been polled, one instruction later. Each
; handler logs through R1 from 30: the high one 03 and two progress counts
; (25: low handler, 26: main program), the low one 01. (s51 takes the low
; request first when both are pending, and pre-empts at once after the SETB.)
; Cycles: 12 to the NOP after the IE write; call 2 + LJMP 2 + high 10 (26),
; INC 1, call 2 + LJMP 2, low 3 + INC 1 (35), call 2 + LJMP 2 + high 10 (49),
; INC 1 + RETI 2 (52), INC x 3 = 55.
;! expect stop undefined-opcode
;! expect iram 30 03
;! expect iram 31 00
;! expect iram 32 00
;! expect iram 33 01
;! expect iram 34 03
;! expect iram 35 01
;! expect iram 36 01
;! expect iram 25 02
;! expect iram 26 04
;! expect cycles 55
;! expect instructions 35
        .area CODE (ABS)
        .org 0
        sjmp main
        .org 0x0b
        ljmp low
        .org 0x1b
        ljmp high
        .org 0x40
main:   mov sp,#0x5f
        mov r1,#0x30
        mov ip,#0x08
        setb tf0
        setb tf1
        mov ie,#0x8a
        nop
        inc 0x26
        inc 0x26
        inc 0x26
        inc 0x26
        .db 0xa5
low:    mov @r1,#1
        inc r1
        setb tf1
        inc 0x25
        inc 0x25
        reti
high:   mov @r1,#3
        inc r1
        mov @r1,0x25
        inc r1
        mov @r1,0x26
        inc r1
        reti
