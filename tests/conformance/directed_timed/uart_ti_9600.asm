; The UART's TI at 9600 baud: 11.0592 MHz, Timer 1 in mode 2 with TH1 = FD
; overflows every 3 machine cycles; 32 overflows (16 with SMOD) make a bit
; of 96 machine cycles (48). A frame starts at the next rollover of the
; divide-by-16 counter after the write to SBUF and TI comes at the start of
; the stop bit, 9 bit times into the frame: 864 to 960 cycles after the write
; (432 to 480 with SMOD). A second byte written at once after TI starts at
; the next rollover, a bit time after TI, so its TI comes 960 (480) cycles
; after the first. Each wait counts turns of an 8-cycle loop.
;! xtal 11059200
;! expect stop undefined-opcode
;! expect iram 30 range 107 121
;! expect iram 31 range 118 121
;! expect iram 32 range 53 61
;! expect iram 33 range 58 61
;! expect sfr 98 42
        .area CODE (ABS)
        .org 0
        mov tmod,#0x20
        mov th1,#0xfd
        mov tl1,#0xfd
        mov scon,#0x40
        setb tr1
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
        ; the stop bit of the second byte ends a bit time after its TI
        mov r7,#60
w3:     djnz r7,w3
        clr ti
        orl 0x87,#0x80
        mov sbuf,#0x0f
        mov r6,#0
w4:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w4
        clr ti
        mov sbuf,#0xf0
        mov 0x32,r6
        mov r6,#0
w5:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w5
        mov 0x33,r6
        .db 0xa5
