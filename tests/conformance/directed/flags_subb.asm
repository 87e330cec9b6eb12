; SUBB: every A against sixteen operands chosen at the nibble and
; sign edges, with CY clear and set. Each case leaves A and PSW in external
; data, two bytes a case, from 0000 on (P2:R0 is the output pointer).
; AC and OV start set so that a flag the instruction fails to clear shows.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	p2,#0x00
	mov	r0,#0x00
	mov	r7,#0x00		; A operand
next_a:
	mov	r6,#0x00		; index of the second operand
next_s:
	mov	dptr,#operands
	mov	a,r6
	movc	a,@a+dptr
	mov	r5,a
	mov	psw,#0x00		; all flags clear
	mov	a,r7
	subb	a,r5
	acall	store
	mov	psw,#0x44		; AC, OV set, CY clear
	mov	a,r7
	subb	a,r5
	acall	store
	mov	psw,#0xc4		; CY set
	mov	a,r7
	subb	a,r5
	acall	store
	mov	psw,#0x80		; CY set, AC and OV clear
	mov	a,r7
	subb	a,#0x01
	acall	store
	inc	r6
	cjne	r6,#16,next_s
	inc	r7
	cjne	r7,#0x00,next_a
	.db	0xa5

	.include "store_a_psw.inc"

operands:
	.db	0x00,0x01,0x07,0x08,0x0f,0x10,0x7f,0x80
	.db	0x81,0x8f,0xf0,0xf8,0xfe,0xff,0x55,0xaa
