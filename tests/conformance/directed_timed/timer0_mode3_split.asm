; Timer 0 in mode 3: TL0 counts under TR0 and overflows into TF0, TH0 counts
; machine cycles under TR1 and overflows into TF1. Timer 1 is held while it
; too is in mode 3; in mode 2 beside a split Timer 0 it runs without TR1 and
; raises no flag (s51 keeps it stopped, or lets it set TF1).
; Each count runs from a one-cycle SETB to a one-cycle CLR: N cycles between
; give N + 1 counts. TL0 from FE: 5 counts to 03 through TF0; TH0 from FD:
; 5 counts to 02 through TF1; Timer 1 (mode 3) keeps 66:55.
; Then Timer 1 in mode 2 from TL1 = FE, TH1 = FF for 10 cycles with TR1
; clear: it reaches FF and reloads FF, TF1 stays clear.
;! expect stop undefined-opcode
;! expect iram 30 03
;! expect iram 31 02
;! expect iram 32 a0
;! expect iram 33 55
;! expect iram 34 66
;! expect iram 35 ff
;! expect iram 36 00 80
;! expect cycles 52
        .area CODE (ABS)
        .org 0
        mov tmod,#0x33
        mov tl0,#0xfe
        mov th0,#0xfd
        mov tl1,#0x55
        mov th1,#0x66
        setb tr0
        nop
        setb tr1
        nop
        nop
        clr tr0
        nop
        clr tr1
        mov 0x30,tl0
        mov 0x31,th0
        mov 0x32,tcon
        mov 0x33,tl1
        mov 0x34,th1
        mov tcon,#0
        mov tl1,#0xfe
        mov th1,#0xff
        mov tmod,#0x23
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
        mov tmod,#0x33
        mov 0x35,tl1
        mov 0x36,tcon
        .db 0xa5
