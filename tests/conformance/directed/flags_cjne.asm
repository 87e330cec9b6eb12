; CJNE in its four forms: every first operand against nine second operands
; (the immediates are spelt out, one comparison each), with AC and OV set or
; clear beforehand so that CJNE is seen to leave them. Each case leaves PSW
; and whether the jump was taken (01) or not (00) in external data from 0000
; on. The first operand stands in A, in R3, in internal RAM 60 (via @R1) and
; the second, for CJNE A,direct, in internal RAM 50.
	.area CSEG (ABS,CODE)
	.org 0x0000
	mov	dptr,#0x0000
	mov	r1,#0x60
	mov	r7,#0x00
next_x:
	mov	r6,#0x00		; 00: AC and OV clear, 44: set
next_flags:
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x00
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x00,j_ai_0
	mov	r2,#0x00
	sjmp	k_ai_0
j_ai_0:
	mov	r2,#0x01
k_ai_0:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x00
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_0
	mov	r2,#0x00
	sjmp	k_ad_0
j_ad_0:
	mov	r2,#0x01
k_ad_0:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x00
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x00,j_ri_0
	mov	r2,#0x00
	sjmp	k_ri_0
j_ri_0:
	mov	r2,#0x01
k_ri_0:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x00
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x00,j_ii_0
	mov	r2,#0x00
	sjmp	k_ii_0
j_ii_0:
	mov	r2,#0x01
k_ii_0:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x01
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x01,j_ai_1
	mov	r2,#0x00
	sjmp	k_ai_1
j_ai_1:
	mov	r2,#0x01
k_ai_1:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x01
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_1
	mov	r2,#0x00
	sjmp	k_ad_1
j_ad_1:
	mov	r2,#0x01
k_ad_1:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x01
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x01,j_ri_1
	mov	r2,#0x00
	sjmp	k_ri_1
j_ri_1:
	mov	r2,#0x01
k_ri_1:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x01
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x01,j_ii_1
	mov	r2,#0x00
	sjmp	k_ii_1
j_ii_1:
	mov	r2,#0x01
k_ii_1:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x3f
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x3f,j_ai_2
	mov	r2,#0x00
	sjmp	k_ai_2
j_ai_2:
	mov	r2,#0x01
k_ai_2:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x3f
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_2
	mov	r2,#0x00
	sjmp	k_ad_2
j_ad_2:
	mov	r2,#0x01
k_ad_2:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x3f
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x3f,j_ri_2
	mov	r2,#0x00
	sjmp	k_ri_2
j_ri_2:
	mov	r2,#0x01
k_ri_2:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x3f
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x3f,j_ii_2
	mov	r2,#0x00
	sjmp	k_ii_2
j_ii_2:
	mov	r2,#0x01
k_ii_2:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x40
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x40,j_ai_3
	mov	r2,#0x00
	sjmp	k_ai_3
j_ai_3:
	mov	r2,#0x01
k_ai_3:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x40
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_3
	mov	r2,#0x00
	sjmp	k_ad_3
j_ad_3:
	mov	r2,#0x01
k_ad_3:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x40
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x40,j_ri_3
	mov	r2,#0x00
	sjmp	k_ri_3
j_ri_3:
	mov	r2,#0x01
k_ri_3:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x40
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x40,j_ii_3
	mov	r2,#0x00
	sjmp	k_ii_3
j_ii_3:
	mov	r2,#0x01
k_ii_3:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x41
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x41,j_ai_4
	mov	r2,#0x00
	sjmp	k_ai_4
j_ai_4:
	mov	r2,#0x01
k_ai_4:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x41
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_4
	mov	r2,#0x00
	sjmp	k_ad_4
j_ad_4:
	mov	r2,#0x01
k_ad_4:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x41
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x41,j_ri_4
	mov	r2,#0x00
	sjmp	k_ri_4
j_ri_4:
	mov	r2,#0x01
k_ri_4:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x41
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x41,j_ii_4
	mov	r2,#0x00
	sjmp	k_ii_4
j_ii_4:
	mov	r2,#0x01
k_ii_4:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x7f
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x7f,j_ai_5
	mov	r2,#0x00
	sjmp	k_ai_5
j_ai_5:
	mov	r2,#0x01
k_ai_5:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x7f
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_5
	mov	r2,#0x00
	sjmp	k_ad_5
j_ad_5:
	mov	r2,#0x01
k_ad_5:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x7f
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x7f,j_ri_5
	mov	r2,#0x00
	sjmp	k_ri_5
j_ri_5:
	mov	r2,#0x01
k_ri_5:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x7f
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x7f,j_ii_5
	mov	r2,#0x00
	sjmp	k_ii_5
j_ii_5:
	mov	r2,#0x01
k_ii_5:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x80
	mov	psw,r6
	mov	a,r7
	cjne	a,#0x80,j_ai_6
	mov	r2,#0x00
	sjmp	k_ai_6
j_ai_6:
	mov	r2,#0x01
k_ai_6:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x80
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_6
	mov	r2,#0x00
	sjmp	k_ad_6
j_ad_6:
	mov	r2,#0x01
k_ad_6:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x80
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0x80,j_ri_6
	mov	r2,#0x00
	sjmp	k_ri_6
j_ri_6:
	mov	r2,#0x01
k_ri_6:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0x80
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0x80,j_ii_6
	mov	r2,#0x00
	sjmp	k_ii_6
j_ii_6:
	mov	r2,#0x01
k_ii_6:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xfe
	mov	psw,r6
	mov	a,r7
	cjne	a,#0xfe,j_ai_7
	mov	r2,#0x00
	sjmp	k_ai_7
j_ai_7:
	mov	r2,#0x01
k_ai_7:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xfe
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_7
	mov	r2,#0x00
	sjmp	k_ad_7
j_ad_7:
	mov	r2,#0x01
k_ad_7:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xfe
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0xfe,j_ri_7
	mov	r2,#0x00
	sjmp	k_ri_7
j_ri_7:
	mov	r2,#0x01
k_ri_7:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xfe
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0xfe,j_ii_7
	mov	r2,#0x00
	sjmp	k_ii_7
j_ii_7:
	mov	r2,#0x01
k_ii_7:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xff
	mov	psw,r6
	mov	a,r7
	cjne	a,#0xff,j_ai_8
	mov	r2,#0x00
	sjmp	k_ai_8
j_ai_8:
	mov	r2,#0x01
k_ai_8:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xff
	mov	psw,r6
	mov	a,r7
	cjne	a,0x50,j_ad_8
	mov	r2,#0x00
	sjmp	k_ad_8
j_ad_8:
	mov	r2,#0x01
k_ad_8:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xff
	mov	psw,r6
	mov	a,r7
	cjne	r3,#0xff,j_ri_8
	mov	r2,#0x00
	sjmp	k_ri_8
j_ri_8:
	mov	r2,#0x01
k_ri_8:
	acall	store
	mov	a,r7
	mov	r3,a
	mov	@r1,a
	mov	0x50,#0xff
	mov	psw,r6
	mov	a,r7
	cjne	@r1,#0xff,j_ii_8
	mov	r2,#0x00
	sjmp	k_ii_8
j_ii_8:
	mov	r2,#0x01
k_ii_8:
	acall	store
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
