; Timer 0 in mode 0: TL0 bits 4-0 are a divide-by-32 prescaler for all eight
; bits of TH0. Between a one-cycle SETB TR0 and a one-cycle CLR TR0 with N
; cycles in between the timer counts N + 1, whichever cycle of the two it
; counts. From TH0:TL0 = FF:1D, 5 counts pass 1E, 1F, the wrap to 00:00
; (TF0), 01, 02. From 12:1F, one count carries into TH0 without a flag.
;! expect stop undefined-opcode
;! expect iram 30 02 1f
;! expect iram 31 00
;! expect iram 32 20
;! expect iram 33 00 1f
;! expect iram 34 13
;! expect iram 35 00
;! expect sfr 88 00
;! expect cycles 35
        .area CODE (ABS)
        .org 0
        mov tmod,#0x00          ; 2
        mov th0,#0xff           ; 2
        mov tl0,#0x1d           ; 2
        setb tr0                ; 1
        nop                     ; 4 x 1
        nop
        nop
        nop
        clr tr0                 ; 1
        mov a,tl0               ; 1
        anl a,#0x1f             ; 1
        mov 0x30,a              ; 1
        mov 0x31,th0            ; 2
        mov 0x32,tcon           ; 2
        clr tf0                 ; 1
        mov th0,#0x12           ; 2
        mov tl0,#0x1e           ; 2
        setb tr0                ; 1
        clr tr0                 ; 1  (no cycle between: 1 count)
        setb tr0                ; 1
        clr tr0                 ; 1  (and one more)
        mov a,tl0               ; 1
        anl a,#0x1f             ; 1
        mov 0x33,a              ; 1
        mov 0x34,th0            ; 2
        mov 0x35,tcon           ; 2
        .db 0xa5
