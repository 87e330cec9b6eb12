; TARNO's speed benchmark: a loop that mixes what 8051 programs spend their
; time on - register and direct arithmetic with the flags, BCD adjust, MUL and
; DIV, external data through DPTR and [Ri], bit tests and bit writes, table
; reads with MOVC, calls with PUSH and POP - about a thousand million
; instructions in all. It ends on the undefined opcode A5.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	sp,#0x60
	mov	p2,#0x02
	mov	dptr,#0x1000
	mov	r0,#0x30
	mov	r1,#0x00
	mov	0x3f,#2			; 2 x 212 x 65536 passes of the inner loop
outermost:
	mov	0x40,#212
outer:
	mov	r5,#0x00
middle:
	mov	r6,#0x00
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
	jb	0x01,skip
	cpl	0x02
skip:
	mov	c,0x03
	anl	c,/0x04
	mov	0x05,c
	movx	@r1,a
	inc	r1
	acall	work
	inc	0x41
	djnz	r6,inner
	djnz	r5,middle
	djnz	0x40,outer
	djnz	0x3f,outermost
	.db	0xa5

work:
	push	acc
	mov	a,r6
	anl	a,#0x0f
	add	a,#0x02			; past the SJMP
	movc	a,@a+pc
	sjmp	table_end
	.db	1,2,3,5,8,13,21,34,55,89,144,233,121,98,219,61
table_end:
	xch	a,@r0
	mov	b,#0x05
	div	ab
	orl	a,b
	swap	a
	cjne	a,#0x42,not_equal
not_equal:
	pop	acc
	ret
