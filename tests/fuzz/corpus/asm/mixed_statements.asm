BNE $a0)4(29) 
	PUSH 2,,,,4(29),,0x10 ; c
  a	L1,,V1,,99999,,2 
	addu	R2	V1	0x10;x
 CALL sp
	J $a0	R2	0x80001000	V1 
	.TAG	3, R1

 MTC0	V1	V1	loop 
  .STRING	0x80001000,,zz,,0x80001000 ; c
 LUI 99999,,3 ; c
	PUSH	0x80001000 10h L2 V1loop: 10h(0x80001000
SW 32)3;x
	J R2

LW	0xFFFF, 4(29)
BNE
LW	loop, 0x10

CALL 0xFFFF($10(2
.STRING	1	-4 ; c
R2	"ab"((29)
 DIV

POP ; c
  J	sp, 99999, 99999;x
CACHE 2)99999)2)$10
JR (29),,2,,0xFFFF
MFHI 0xFFFF,,"ab" 
	loop:	V1 3
JAL	32, V1, 0x80001000
XPROC
 CALL
  addu	"a;b
",,R1,,10h

  MOVEA ,,2,,R2;x
 L1:

	DIV;x
	BLTZ	1 4(29) ; c
BGEZ 3(4(29) 
  addu ; c
  a "ab",,31,,1	addu 3, L2
	BLTZ	3, $sp, R1
XVAR
	loop: 32)1)"ab"

DIV	L1 $10 $a0  NOP	0x80001000)$a0)R2)L2 
  RETF "ab"  R2;x
SP CALL 31(4(29)($a0

 LW	(29), 4(29)

  .BYTE	$10;x
SLL V1)99999
  JR	$sp 
 SP	1)$a0)"ab" ; c
  CALL 99999	R1	99999	(29)

  CACHE	0x80001000)4(29)
 PROC	1)sp)L1;x
 MTC0
 .SUB	32, R1, loop, zz 
	MOVE $a0	"ab"	$10	1;x
  SLL (29)	10h 
	BEQ ; c
R1	sp)L1)99999)V1 ; c
addu	3, 3, $a0, R1 a
  LUI	1, -4, zz ; c
	ADDIU;x
  .MAIN	"a;b
"
	DIV	POP	"a;b
")R1;x
 BNE V1("a;b
"(31 LW 99999,,2,,32
	.MAIN	31	MTC0	-4 ; c
  J	0x10
  XPROC	$sp
 J	$a0	loop

	.BYTE	R1)3)(29))(29)

RETF	L2	0x10  .STRING sp, R1, $10
	BGEZ	0x80001000 
  sync;x
 POP	-4,,L2,,"a;b
",,$10 POP $a0, 10h, sp  JAL	sp,10h
XPROC	3)"ab"
 JAL ; c
	MFHI	 
	BLTZ	2, R1, 3, L2 ; c
	loop: V1,,zz,,4(29),,L2 ; c
 MTC0	L1,,2,,32 ; c
 L1:

 foo ; c
  PUSH	BGEZ $10 ; c
	BNE L2(0xFFFF(31 ; c
J 10h;x
	ADDIU $sp, L2, 1, $10;x
 BLTZ ; c
MOVEA R1)sp)"ab")"a;b
" 
 .SUB loop($10("a;b
"(10h
 .MAIN	$10	R2
	.SUB 32,,L2  RETF (29)	$10

R2;x
 R2 
 sync

  XVAR 3)loop)0xFFFF)loop
	L2:

MOVE 31

	MTC0 sp

NOP	0x80001000)2)L1	BLTZ
	CACHE	V1,,0x80001000
 SLL	L1  .MAIN	10h,,,,L2,,L1
	DIV $sp, "ab"

 DIV -4)10h)zz)loop 
PUSH 
 addu zz 99999 
  .BYTE ; c
DIV $10, 0x10;x
.MAIN	"a;b
" 31 L2 L2 
 XPROC	0xFFFF(10h("ab"((29) 
  .BYTE	"a;b
", 10h, zz, 2 XPROC	R2(32(L1(R1 ; c
  DIV 0xFFFF, 2;x
x R1,(29),R2,R1
	foo	foo	31,,(29),,L1,,0x80001000

	PROC
DIV sp
R1 -4)3)32)"a;b
";x
R1	$10
	PUSH $sp,,3,,sp

	BGEZ;x
	.STRING	V1 "ab"
addu	"a;b
"(1R1

  R1	$a0, 0x10, 0x10;x
LW	0x10)-4)1)2
 SP 32 "ab" 31
 PROC
.SUB	"a;b
",,0xFFFF,,2,,V1;x
  x R2, $10, L1

.TAG loop,,L1,,R2,,"ab" 
  sync	$10 
 .STRING CALL	L2	L1	10h ; c
	SLL	"a;b
"
.SUB	1(zz(L2;x
	XVAR	L1  x -4 
  .TAG;x
  XPROC ; c
  L2:	0x80001000,loop,R1,L1;x
	.TAG 4(29)

  CALL	0x80001000)$a0)0x10 ; c
	XVAR	"a;b
" (29) $a0 99999

POP L1, 32, 32
	.TAG	R1)0x10)0x80001000)loop  BNE 32	"ab"	1	addu (29))2)1  .SUB "a;b
"		10h	0xFFFF

	loop:	3 
  .SUB	V1,10h,	XPROC zz, $a0

 loop:	R1 
 NOP R1,3,L2,0x80001000 sync L2;x
 ADDIU "ab"
 MTC0	"ab" 
addu 2   DIV
 MTC0	31  JAL V1((29)($a0(-4 addu ; c
 J	10h	2	(29)	sp ; c
 SW	-4 
sync 0xFFFF
POP 3 31;x
 loop: 0x80001000	0x80001000
PUSH a 
R1	4(29)	DIV $10)0x80001000
ADDIU	(29)
 PUSH
 SP 4(29), R2
CACHE	"a;b
"	zzCALL
 .MAIN 99999)"ab")zz

