; GATE and the T2EX pin, from a pins file.
; Timer 0 with GATE = 1 counts only while INT0 (P3.2) is high: from SETB TR0
; (cycle 3) to CLR TR0 (cycle 205) it would count 202 times; P3.2 is low for
; the 100 cycles from 50 to 150, so it counts about 102 (100 to 104 for the
; sampling at the edges).
; Timer 2 in capture mode with EXEN2 (T2CON = 0D, cycles 206-207, counting
; from 208): the falling edge of T2EX (P1.1) at cycle 300 copies the count,
; about 92 (89 to 95), into RCAP2 and sets EXF2; TF2 stays clear. CLR TR2 at
; cycle 349 leaves T2CON = 49.
; Then auto-reload with EXEN2 (T2CON = 0C at cycles 369-370) from RCAP2 =
; 1234: the falling edge at cycle 500 reloads 1234 and sets EXF2, and the
; count goes on to the CLR TR2 at cycle 572: TL2 about 34 hex + 72 = 124
; (121 to 127), TH2 12, T2CON 48.
;! pin 50 P3.2 0
;! pin 150 P3.2 1
;! pin 300 P1.1 0
;! pin 400 P1.1 1
;! pin 500 P1.1 0
;! expect stop undefined-opcode
;! expect cycles 578
;! expect iram 30 range 100 104
;! expect iram 31 00
;! expect iram 32 range 89 95
;! expect iram 33 00
;! expect iram 34 49
;! expect iram 35 range 121 127
;! expect iram 36 12
;! expect iram 37 48
        .area CODE (ABS)
        T2CON = 0xc8
        TR2 = 0xca
        EXF2 = 0xce
        RCAP2L = 0xca
        RCAP2H = 0xcb
        TL2 = 0xcc
        TH2 = 0xcd
        .org 0
        mov tmod,#0x09          ; 2
        setb tr0                ; 1: cycle 3
        mov r7,#100             ; 1
d1:     djnz r7,d1              ; 200
        clr tr0                 ; cycle 205
        mov T2CON,#0x0d         ; cycles 206-207
        mov r7,#70              ; 1
d2:     djnz r7,d2              ; 140: to 348
        clr TR2                 ; cycle 349
        mov 0x30,tl0            ; 2 each: to 359
        mov 0x31,th0
        mov 0x32,RCAP2L
        mov 0x33,RCAP2H
        mov 0x34,T2CON
        mov RCAP2L,#0x34        ; 2 each: to 367
        mov RCAP2H,#0x12
        mov TL2,#0
        mov TH2,#0
        clr EXF2                ; 368
        mov T2CON,#0x0c         ; 369-370
        mov r7,#100             ; 371
d3:     djnz r7,d3              ; 200: to 571
        clr TR2                 ; 572
        mov 0x35,TL2            ; 2 each: to 578
        mov 0x36,TH2
        mov 0x37,T2CON
        .db 0xa5
