; CJNE in its four forms: every first operand against nine second operands
; (CJNE's immediate stands in the instruction, so a macro
; spells out one comparison per value), with AC and OV set or
; clear beforehand so that CJNE is seen to leave them. Each case leaves PSW
; and whether the jump was taken (01) or not (00) in external data from 0000
; on. The first operand stands in A, in R3, in internal RAM 60 (via @R1) and
; the second, for CJNE A,direct, in internal RAM 50.

; One comparison: the first operand x (A, R3 or @R1 loaded with the A
; operand), the second y; value is what internal RAM 50 holds for the
; CJNE A,direct form. R2 records whether the jump was taken.
	.macro	compare	x, y, value, ?taken, ?joined
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#value
	mov	psw,r6
	mov	a,r7
	cjne	x,y,taken
	mov	r2,#0x00
	sjmp	joined
taken:
	mov	r2,#0x01
joined:
	acall	store
	.endm

	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	dptr,#0x0000
	mov	r1,#0x60
	mov	r7,#0x00
next_x:
	mov	r6,#0x00		; 00: AC and OV clear, 44: set
next_flags:
	.irp	value, 0x00,0x01,0x3f,0x40,0x41,0x7f,0x80,0xfe,0xff
	compare	a, #value, value
	compare	a, 0x50, value
	compare	r3, #value, value
	compare	@r1, #value, value
	.endm
	mov	a,r6
	add	a,#0x44
	mov	r6,a
	cjne	r6,#0x88,next_flags_far
	inc	r7
	mov	a,r7
	jz	done
	ljmp	next_x
next_flags_far:
	ljmp	next_flags
done:
	.db	0xa5

store:
	mov	a,psw
	movx	@dptr,a
	inc	dptr
	mov	a,r2
	movx	@dptr,a
	inc	dptr
	ret
