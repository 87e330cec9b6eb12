; TF2 is not cleared when its interrupt is taken: the handler finds it set
; (T2CON = 80) and is entered again after each RETI and one instruction of
; the main program, until its third entry clears it. TF2 is set while EA is
; clear; the write to IE lets one more instruction run first.
; Cycles: LJMP 2, MOV SP 2, SETB 1, MOV IE 2, INC 1 (8); then three times the
; 2-cycle hardware call, the vector's LJMP 2 and the handler (8, 8, 9) each
; followed by one INC: 8 + (2+2+8+1) + (2+2+8+1) + (2+2+9+1) = 48.
; Instructions: 8 in main, 3 LJMPs and 5 + 5 + 6 in the handler = 27.
;! expect stop undefined-opcode
;! expect iram 30 03
;! expect iram 31 04
;! expect iram 33 80
;! expect sfr c8 00
;! expect cycles 48
;! expect instructions 27
        .area CODE (ABS)
        T2CON = 0xc8
        TF2 = 0xcf
        .org 0
        ljmp main
        .org 0x2b
        ljmp isr
        .org 0x40
main:   mov sp,#0x5f
        setb TF2
        mov ie,#0xa0
        inc 0x31
        inc 0x31
        inc 0x31
        inc 0x31
        .db 0xa5
isr:    inc 0x30
        mov 0x33,T2CON
        mov a,0x30
        cjne a,#3,skip
        clr TF2
skip:   reti
