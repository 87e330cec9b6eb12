; The G-run benchmark: work like bench.asm's in a loop without end, which
; after every pass of 64 x 256 inner loops prints a carriage return and the
; number of passes so far in four hexadecimal digits. The full-screen program
; and batch mode run it side by side; the last number shown tells how far a
; run went.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	sp,#0x60
	mov	scon,#0x50
	mov	p2,#0x02
	mov	dptr,#0x1000
	mov	r1,#0x00
	mov	0x50,#0			; passes, low byte
	mov	0x51,#0			; passes, high byte
pass:
	mov	r5,#64
middle:
	mov	r6,#0
inner:
	mov	a,r6
	add	a,r5
	addc	a,#0x13
	subb	a,0x41
	da	a
	mov	b,#0x07
	mul	ab
	xrl	a,b
	movx	@dptr,a
	inc	dptr
	movx	a,@dptr
	rlc	a
	mov	0x20,a
	mov	c,0x03
	anl	c,/0x04
	mov	0x05,c
	movx	@r1,a
	inc	r1
	inc	0x41
	djnz	r6,inner
	djnz	r5,middle
	inc	0x50
	mov	a,0x50
	jnz	counted
	inc	0x51
counted:
	mov	a,#0x0d
	acall	send
	mov	a,0x51
	acall	hex2
	mov	a,0x50
	acall	hex2
	sjmp	pass

hex2:					; A as two hexadecimal digits
	push	0xe0
	swap	a
	acall	hex1
	pop	0xe0
hex1:					; the low nibble of A as a digit
	anl	a,#0x0f
	add	a,#0x90
	da	a
	addc	a,#0x40
	da	a
send:
	jnb	ti,send
	clr	ti
	mov	sbuf,a
	ret
