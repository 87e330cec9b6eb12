; The UART in modes 2 and 3: 11 bits a frame (start, 8 data, TB8, stop), TI
; at the start of the stop bit, 10 bit times after the start bit, which waits
; for the next rollover of the divide-by-16 counter: 10 to 11 bit times after
; the write. Mode 2 runs at fosc/64 (a bit is 64 clocks, 5.33 machine
; cycles): TI 53 to 59 cycles after the write; with SMOD at fosc/32: 27 to
; 30. Mode 3 from Timer 1 (TH1 = FD at 11.0592 MHz, 96 cycles a bit): 960 to
; 1056. Each wait counts turns of an 8-cycle loop. (s51 sets TI after 30 or
; 15 cycles in mode 2.)
;! xtal 11059200
;! expect stop undefined-opcode
;! expect iram 30 range 6 8
;! expect iram 31 range 3 4
;! expect iram 32 range 119 133
        .area CODE (ABS)
        .org 0
        mov scon,#0x80
        mov sbuf,#0x55
        mov r6,#0
w1:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w1
        mov 0x30,r6
        mov r7,#20
d1:     djnz r7,d1
        clr ti
        orl 0x87,#0x80
        mov sbuf,#0xaa
        mov r6,#0
w2:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w2
        mov 0x31,r6
        mov r7,#20
d2:     djnz r7,d2
        clr ti
        anl 0x87,#0x7f
        mov tmod,#0x20
        mov th1,#0xfd
        mov tl1,#0xfd
        setb tr1
        mov scon,#0xc8
        mov sbuf,#0x0f
        mov r6,#0
w3:     nop
        nop
        nop
        nop
        inc r6
        nop
        jnb ti,w3
        mov 0x32,r6
        .db 0xa5
