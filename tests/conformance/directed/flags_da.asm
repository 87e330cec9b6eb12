; DA A: first every A under each combination of AC and CY (OV set in half
; of them, to show that DA leaves it), then DA after ADD and ADDC of every
; A with sixteen operands, the way BCD code uses it. Each case leaves A and
; PSW in external data from 0000 on (P2:R0 is the output pointer).
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	p2,#0x00
	mov	r0,#0x00
	mov	r7,#0x00
each_a:
	mov	dptr,#flag_sets
	mov	r6,#0x00
each_flags:
	mov	a,r6
	movc	a,@a+dptr
	mov	psw,a
	mov	a,r7
	da	a
	acall	store
	inc	r6
	cjne	r6,#8,each_flags
	inc	r7
	cjne	r7,#0x00,each_a

	mov	r7,#0x00
sum_a:
	mov	r6,#0x00
sum_s:
	mov	dptr,#operands
	mov	a,r6
	movc	a,@a+dptr
	mov	r5,a
	mov	psw,#0x00
	mov	a,r7
	add	a,r5
	da	a
	acall	store
	mov	psw,#0x80
	mov	a,r7
	addc	a,r5
	da	a
	acall	store
	inc	r6
	cjne	r6,#16,sum_s
	inc	r7
	cjne	r7,#0x00,sum_a
	.db	0xa5

	.include "store_a_psw.inc"

flag_sets:
	.db	0x00,0x40,0x80,0xc0,0x04,0x44,0x84,0xc4
operands:
	.db	0x00,0x01,0x06,0x09,0x0a,0x10,0x15,0x27
	.db	0x50,0x60,0x66,0x90,0x99,0x9a,0xa0,0xff
