; RLC and RRC with CY clear and set (and AC, OV set, which they must keep),
; RL, RR and SWAP, which touch no flag, and INC A and DEC A at the wrap,
; which leave CY alone: every A. Each case leaves A and PSW in external data
; from 0000 on.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	dptr,#0x0000
	mov	r7,#0x00
next_a:
	mov	psw,#0x44
	mov	a,r7
	rlc	a
	acall	store
	mov	psw,#0xc4
	mov	a,r7
	rlc	a
	acall	store
	mov	psw,#0x44
	mov	a,r7
	rrc	a
	acall	store
	mov	psw,#0xc4
	mov	a,r7
	rrc	a
	acall	store
	mov	psw,#0xc4
	mov	a,r7
	rl	a
	acall	store
	mov	psw,#0x00
	mov	a,r7
	rr	a
	acall	store
	mov	psw,#0x80
	mov	a,r7
	swap	a
	acall	store
	mov	psw,#0x00
	mov	a,r7
	inc	a
	acall	store
	mov	psw,#0x80
	mov	a,r7
	dec	a
	acall	store
	inc	r7
	cjne	r7,#0x00,next_a
	.db	0xa5

store:
	movx	@dptr,a
	inc	dptr
	mov	a,psw
	movx	@dptr,a
	inc	dptr
	ret
