; ADDC and SUBB over every A, every operand and both values of CY, folded
; into two running checks: R2 collects the results, R3 the PSW bytes, each
; rotated left before the next is mixed in so that the order counts. The
; pair is stored after each A, so a difference points at its row: external
; data 0000 on holds R2, R3 for (ADDC, CY 0), (ADDC, CY 1), (SUBB, CY 0),
; (SUBB, CY 1) of A = 00, then of A = 01, and so on.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	dptr,#0x0000
	mov	r7,#0x00		; A
next_a:
	mov	r4,#0x00		; 00: ADDC, CY 0; 80: ADDC, CY 1
	acall	addc_row
	mov	r4,#0x80
	acall	addc_row
	mov	r4,#0x00
	acall	subb_row
	mov	r4,#0x80
	acall	subb_row
	inc	r7
	cjne	r7,#0x00,next_a
	.db	0xa5

addc_row:
	mov	r2,#0x00
	mov	r3,#0x00
	mov	r5,#0x00		; operand
addc_next:
	mov	psw,r4
	mov	a,r7
	addc	a,r5
	acall	fold
	inc	r5
	cjne	r5,#0x00,addc_next
	sjmp	row_done

subb_row:
	mov	r2,#0x00
	mov	r3,#0x00
	mov	r5,#0x00
subb_next:
	mov	psw,r4
	mov	a,r7
	subb	a,r5
	acall	fold
	inc	r5
	cjne	r5,#0x00,subb_next
row_done:
	mov	a,r2
	movx	@dptr,a
	inc	dptr
	mov	a,r3
	movx	@dptr,a
	inc	dptr
	ret

; R2 = rl(R2) xor A, R3 = rl(R3) xor PSW; PSW is read before anything here
; changes it.
fold:
	mov	r1,psw
	xch	a,r2
	rl	a
	xrl	a,r2
	mov	r2,a
	mov	a,r3
	rl	a
	xrl	a,r1
	mov	r3,a
	ret
