; MUL AB and DIV AB: every A against sixteen B values, zero included, with
; CY, AC and OV set beforehand (CY must clear, AC must stay) and with all
; flags clear. Each case leaves A, B and PSW in external data from 0000 on.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	dptr,#operands		; the B values go to internal RAM 40-4F
	mov	r1,#0x40
copy:
	clr	a
	movc	a,@a+dptr
	mov	@r1,a
	inc	dptr
	inc	r1
	cjne	r1,#0x50,copy

	mov	dptr,#0x0000
	mov	r7,#0x00
next_a:
	mov	r1,#0x40
next_b:
	mov	b,@r1
	mov	psw,#0xc4
	mov	a,r7
	mul	ab
	acall	store
	mov	b,@r1
	mov	psw,#0x00
	mov	a,r7
	mul	ab
	acall	store
	mov	b,@r1
	mov	psw,#0xc4
	mov	a,r7
	div	ab
	acall	store
	mov	b,@r1
	mov	psw,#0x00
	mov	a,r7
	div	ab
	acall	store
	inc	r1
	cjne	r1,#0x50,next_b
	inc	r7
	cjne	r7,#0x00,next_a
	.db	0xa5

store:
	movx	@dptr,a
	inc	dptr
	mov	a,b
	movx	@dptr,a
	inc	dptr
	mov	a,psw
	movx	@dptr,a
	inc	dptr
	ret

operands:
	.db	0x00,0x01,0x02,0x03,0x07,0x0a,0x10,0x12
	.db	0x33,0x7f,0x80,0xa0,0xc8,0xfe,0xff,0x55
