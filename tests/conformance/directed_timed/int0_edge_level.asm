; INT0 from a pins file, edge-triggered then level-triggered. In edge mode
; (IT0 = 1) two 1-to-0 steps of P3.2, each held for 10 cycles or more, set
; IE0 twice; vectoring clears it: two entries. In level mode IE0 follows the
; pin and is not cleared by vectoring: while P3.2 is held low for 60 cycles
; the handler (9 cycles with the call) is entered again after each RETI and
; one instruction of the main program, 5 to 7 times; once the pin is high
; again IE0 is clear.
;! pin 100 P3.2 0
;! pin 110 P3.2 1
;! pin 200 P3.2 0
;! pin 300 P3.2 1
;! pin 700 P3.2 0
;! pin 760 P3.2 1
;! expect stop undefined-opcode
;! expect iram 30 02
;! expect iram 31 range 5 7
;! expect iram 32 00 0f
        .area CODE (ABS)
        .org 0
        ljmp main
        .org 3
        ljmp isr
        .org 0x40
main:   mov sp,#0x5f
        setb it0
        mov ie,#0x81
        mov r7,#0
d1:     djnz r7,d1
        clr it0
        mov r7,#0
d2:     djnz r7,d2
        mov 0x32,tcon
        .db 0xa5
isr:    jnb it0,level
        inc 0x30
        reti
level:  inc 0x31
        reti
