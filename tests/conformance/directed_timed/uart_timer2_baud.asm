; The UART clocked by Timer 2 (RCLK = TCLK = 1): RCAP2 = FFDC at 11.0592 MHz
; overflows every 36 states (6 machine cycles) and 16 overflows make a bit of
; 96 cycles, 9600 baud, whatever SMOD says. As with Timer 1, TI comes 864 to
; 960 cycles after the write, and 960 after the first TI for a byte written
; at once; in baud mode Timer 2 sets no TF2. Each wait counts turns of an
; 8-cycle loop.
;! xtal 11059200
;! expect stop undefined-opcode
;! expect iram 30 range 107 121
;! expect iram 31 range 118 121
;! expect iram 32 00 80
        .area CODE (ABS)
        T2CON = 0xc8
        RCAP2L = 0xca
        RCAP2H = 0xcb
        TL2 = 0xcc
        TH2 = 0xcd
        .org 0
        mov RCAP2L,#0xdc
        mov RCAP2H,#0xff
        mov TL2,#0xdc
        mov TH2,#0xff
        mov scon,#0x40
        mov T2CON,#0x34
        mov sbuf,#0x55
        mov r6,#0
w1:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w1
        clr ti
        mov sbuf,#0xaa
        mov 0x30,r6
        mov r6,#0
w2:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w2
        mov 0x31,r6
        mov 0x32,T2CON
        .db 0xa5
