; Timer 0 as a counter (C/T = 1) counts 1-to-0 steps of T0 (P3.4): five
; falling edges, each level held 10 cycles, give TL0 = 05. A rising edge
; alone counts nothing (s51 counts the rising ones).
;! pin 40 P3.4 0
;! pin 50 P3.4 1
;! pin 60 P3.4 0
;! pin 70 P3.4 1
;! pin 80 P3.4 0
;! pin 90 P3.4 1
;! pin 100 P3.4 0
;! pin 110 P3.4 1
;! pin 120 P3.4 0
;! pin 300 P3.4 1
;! expect stop undefined-opcode
;! expect iram 30 05
;! expect iram 31 00
;! expect iram 32 00
        .area CODE (ABS)
        .org 0
        mov tmod,#0x05
        setb tr0
        mov r7,#0
d1:     djnz r7,d1
        clr tr0
        mov 0x30,tl0
        mov 0x31,th0
        mov 0x32,tcon
        .db 0xa5
