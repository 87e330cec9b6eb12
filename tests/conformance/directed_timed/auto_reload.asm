; Auto-reload. Timer 0 in mode 2 with TH0 = FC from TL0 = FC: 10 counts go
; FD FE FF, reload FC (TF0), FD FE FF, reload FC, FD FE; TH0 stays FC.
; Timer 2 from FFFE with RCAP2 = FFFC: 5 counts go FFFF, reload FFFC (TF2),
; FFFD FFFE FFFF. Each count runs from a one-cycle SETB to a one-cycle CLR:
; N cycles between give N + 1 counts.
;! expect stop undefined-opcode
;! expect iram 30 fe
;! expect iram 31 fc
;! expect iram 32 20
;! expect iram 33 ff
;! expect iram 34 ff
;! expect iram 35 80
;! expect iram 36 fc
;! expect iram 37 ff
;! expect cycles 47
        .area CODE (ABS)
        .org 0
        T2CON = 0xc8
        TR2 = 0xca
        RCAP2L = 0xca
        RCAP2H = 0xcb
        TL2 = 0xcc
        TH2 = 0xcd
        mov tmod,#0x02
        mov th0,#0xfc
        mov tl0,#0xfc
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
        clr tr0
        mov 0x30,tl0
        mov 0x31,th0
        mov 0x32,tcon
        mov RCAP2L,#0xfc
        mov RCAP2H,#0xff
        mov TL2,#0xfe
        mov TH2,#0xff
        setb TR2
        nop
        nop
        nop
        nop
        clr TR2
        mov 0x33,TL2
        mov 0x34,TH2
        mov 0x35,T2CON
        mov 0x36,RCAP2L
        mov 0x37,RCAP2H
        .db 0xa5
