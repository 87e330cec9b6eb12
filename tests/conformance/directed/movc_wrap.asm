; MOVC A,@A+DPTR and MOVC A,@A+PC at the top of program memory. The reads
; that end at FFFF at the most are compared with s51 like every case. The
; reads whose sum passes FFFF come from 0000 on in TARNO and are 00 in s51
; 0.6.4 (known_differences.h): they are left at 8000 and up, outside the
; external data the comparison covers, so that both simulators run them and
; end in the same state. Each case leaves A and PSW in external data, two
; bytes a case (P2:R0 is the output pointer).
	.area CSEG (ABS,CODE)
	.org 0x0000
	sjmp	start
	.db	0x5a, 0xc3, 0x96, 0x69, 0x3c, 0xa5	; 0002-0007: where the wrapped reads land
start:
	mov	p2,#0x00
	mov	r0,#0x00
	; A + DPTR up to FFFF.
	mov	dptr,#0xffff
	clr	a
	movc	a,@a+dptr
	acall	store
	mov	dptr,#0xff00
	mov	a,#0xff
	movc	a,@a+dptr
	acall	store
	mov	dptr,#0xfff8
	mov	a,#0x07
	movc	a,@a+dptr
	acall	store
	mov	dptr,#0xfff0
	mov	a,#0x00
	movc	a,@a+dptr
	acall	store
	; A + PC up to FFFF: the MOVC at FFE8 adds FFE9.
	mov	a,#0x16
	lcall	pc_read
	acall	store
	mov	a,#0x07
	lcall	pc_read
	acall	store
	; Past FFFF, outside the compared window.
	mov	p2,#0x80		; 8000: the window ends at 7FFF
	mov	r0,#0x00
	mov	dptr,#0xffff
	mov	a,#0x03
	movc	a,@a+dptr		; 0002
	acall	store
	mov	dptr,#0xfffa
	mov	a,#0x0b
	movc	a,@a+dptr		; 0005
	acall	store
	mov	a,#0x17
	lcall	pc_read			; 0000
	acall	store
	mov	a,#0x1d
	lcall	pc_read			; 0006
	acall	store
	clr	a
	.db	0xa5

	.include "store_a_psw.inc"

	.org 0xffe8
pc_read:
	movc	a,@a+pc
	ret
	.org 0xfff0
	.db	0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88
	.db	0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xf1, 0xfe
