; Greets through the serial port. Each character sent is also kept in
; internal RAM from 30h on, and R7 counts them, so that stepping it shows
; the registers and the memory window at work.
; Build: scripts/assemble.sh examples/hello.asm examples/hello.hex

        .area   CODE (ABS)
        .org    0x0000

start:  mov     scon,#0x52      ; mode 1, receiver on, TI set: ready to send
        mov     dptr,#greeting
        mov     r0,#0x30        ; where the copy goes
        mov     r7,#0           ; characters sent
next:   clr     a
        movc    a,@a+dptr
        jz      done            ; the text ends with a 00 byte
wait:   jnb     ti,wait
        clr     ti
        mov     sbuf,a
        mov     @r0,a
        inc     r0
        inc     r7
        inc     dptr
        sjmp    next
done:   sjmp    done            ; nothing more to do

greeting:
        .ascii  "Hello from the 8051"
        .db     0x0d,0x0a,0x00
