; Greeting: prints a line through the serial port, then echoes every key
; typed during a G run. Enter comes back as a new line.
; Build: scripts/assemble.sh examples/greeting.asm examples/greeting.hex
        .area   CODE (ABS)
        .org    0x0000

start:  mov     SCON,#0x50      ; 8-bit UART, receiver on
        mov     dptr,#greeting
print:  clr     a
        movc    a,@a+dptr
        jz      echo
        acall   send
        inc     dptr
        sjmp    print

echo:   jnb     RI,echo         ; wait for a key
        mov     a,SBUF
        clr     RI
        acall   send
        cjne    a,#0x0D,echo
        mov     a,#0x0A         ; Enter: a full new line
        acall   send
        sjmp    echo

send:   jnb     TI,send         ; the transmitter is free again
        clr     TI
        mov     SBUF,a
        ret

greeting:
        .db     0x0D,0x0A
        .ascii  "Hello from the 8051! Type something and it comes back."
        .db     0x0D,0x0A,0
