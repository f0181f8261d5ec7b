SP EQU 29
R1 EQU R2 ; c
DW V2
R3 EQU 31 
R4 EQU R5;x
L5 EQU 5 ; c
L6 EQU 5 
; EQU x
R8 EQU 20
L9 EQU 5;x
R10 EQU R11

R11 EQU R12

; EQU x
R13 EQU R14;x
SP EQU 29
R15 EQU R16R16 EQU R17 
L17 EQU 5
L18 EQU 5

R19 EQU 18

L20 EQU 5

R21 EQU R22;x
SP EQU 29R23 EQU R24 
R24 EQU R25;x
R25 EQU R26
R26 EQU R27

	.TAG ; c
foo	L2

  addu  loop: 0xFFFF
 MOVE	($sp(L1R2 3,,zz,,10h ; c
  SW R2,,L2 
  .STRING zz,,"ab" 
	loop: 0xFFFF("a;b
"(0x10;x
 L1: 
	R2 
BEQ ; c
	ADDIU	$a0;x
	CALL 0x10, 99999;x
	JR	sp)L2 ; c
BLTZ	R2 $a0
XVAR R2,,loop
PROC 0x80001000,0x10,L1

  foo $a0)(29))V1)L1
x	"a;b
")R2)2

 PUSH 31 
	BEQ 	99999
ADDIU L1,,0x10,,loop,,3

loop: 32 10h 

 SLL R1)-4)V1 ; c
	addu	1 0x10 10h sp 
 SP	99999, 4(29)
	.MAIN	zz(0xFFFF(31(0x80001000
 BNE 10h	.BYTE	32 -4
  L2: 2 ; c
  BEQ 32;x
  L1:;x
 R2 $sp -4  zz
	MTC0 
	LW;x
ADDIU $a0(2(10h
  L1: 0x10

 XPROC ; c
	.MAIN	L2)sp)32)10h

POP
	RETF	R1 31 31  L2:  MOVEA	zz, 10h MOVE 99999(31 
MFHI	R1, -4, 2, sp
	POP	zz;x
L1: $a0
.SUB 31)1

	ADDIU	$10	32;x
POP 3, $10, $10, loop 
	POP

	foo zz

	LW -4, R2, zz, 0x10
	XPROC

  MFHI	L1,,zz,,L1,,1 ; c
 .BYTE	$a0,"a;b
" ; c
SP

 .STRING 99999, loop, 99999, R1;x
 .SUB L2, 1, 0x10, V1  foo L2

 DIV	"ab",,0x80001000,,"a;b
" sync
	foo -4

	PUSH	31 
  BLTZ R2
SP	"a;b
")$sp)R1;x
JR 99999("a;b
"(32(99999

 BNE 0xFFFF	R1	$a0	R2 ; c
	JR L2,,10h,,32 ; c
  L2:

	RETF	zz
  MOVE "a;b
","ab",0xFFFF,loop MOVEA 10h,,99999	L1: $sp,,L2,,R2 
 BLTZ	-4, $a0, 32, $a0
BLTZ	3)0x80001000)"a;b
")$10
	foo	V1	4(29)	$sp	3;x
POP ; c
	MFHI	$a0 0x80001000

  SP

  .MAIN "a;b
";x
 foo	(29))-4)(29)
 MFHI R1) ; c
	.SUB 0x80001000	0xFFFF	"a;b
"	"a;b
"a 3)R1)$a0CALL 99999 $a0 (29) R2 
	R1	99999 ; c
  JR V1 32 0x80001000  ; c
	BEQ

MFHI 31 ; c
	a	V1, 10h, 0xFFFF, spBEQ	V1	zz	0x80001000	2
	PUSH zz	R1
	DIV	0xFFFF)99999)"ab")(29)
  addu	0xFFFF($a0MOVE	0x80001000
	L2: 3, $10, (29) ; c
	.TAG (29),10h,(29)

PUSH
	.SUB 2, 2, $a0;x
 addu ; c
  x	"ab",(29)
 BGEZ L1	R1	3
 PROC	,,R1
	MFHI	32,,10h
LW 
	DIV	R1, 0x10, loop 
 sync
 .MAIN R1,,99999,,$10,,31 ; c
	sync
R1 99999,3,32,R2
MOVE 99999)4(29))loop 
  MOVE	99999)99999)"a;b
"

 XPROC;x
 L1:	(29),,zz

x	10h,,(29);x
SLL 0x10 32
 SW "a;b
",31,loop;x
	DIV LW 4(29)	$10	R1	3

MFHI	99999,$a0,sp,31  LW

	XVAR	R1 
	BLTZ ; c
 XPROC	$a0,,R1;x
DIV	zz

L1: $sp, R1;x
POP	, 31, 2	sync	$sp 99999 sp

x sp, 0x80001000, sp, $a0SP	L1	$sp	0x80001000 ; c
BNE L2;x
 XVAR	$a0 "a;b
" $sp R1	MTC0 $10,99999,4(29),0xFFFF;x
J	"ab"
	BGEZ
XVAR 31($a0(10h("a;b
" 
  CALL;x
  .TAG "ab", L2 
  XPROC	10h,,$a0,,L2

	BEQ 0x80001000,zz,3 ; c
  foo ; c
  loop:MTC0	(29)

ADDIU	zz("a;b
";x
	R2	loop,,V1,,R2,,"ab"

	L1:	V1, L1, 
 R2 0x80001000	4(29);x
	LW	4(29) 3 4(29)
BNE ; c
  NOP	0x80001000)L2 
  .BYTE $sp	$10	R2
 addu	$10( 
  RETF	R2)(29)	SLL loop)L2)R1

SLL
 MOVEA 99999
DIV 1(31(R2;x
 SW	2 "a;b
" 32 0x80001000;x
CACHE	L2, $a0 
 SW 
.MAIN	V1)L2)R1
  L2:
 .MAIN	0x80001000;x
  RETF 3("ab"(sp(L2
	ADDIU "a;b
",,L1 BGEZ	(29) 0xFFFF R2 $10
 XVAR loop,,"ab",,V1
	CACHE	-4)99999 ; c
  MOVEA	sp, 0x10;x
  CALL V1,sp,V1,(29)
 sync	sp	32
	J zz 
 SW
 SP	sp	1	3	1 
 PUSH

	PROC	0x80001000,,V1 ; c
addu	32, 99999 
JAL 0x80001000,32 POP 1 31
	.SUB sp	ADDIU sync	31	4(29)		"ab"

  x	R1,,-4,,0xFFFF,,"a;b
" R2;x
foo R2R1	99999,,L2
.SUB zz)$sp;x
R2	4(29)	$10	$10	31;x
 JAL	-4 0x10 $10 
  .MAIN $10,,99999,,-4

a "a;b
"($10(R1(0x80001000;x
  BGEZ 
  SLL	R1	"ab" ; c
SW (29))(29))1 
LW V1,,3,,$sp,,zz	SP "ab"(0xFFFF(32;x
 .STRING 
	LW	4(29) "a;b
" 3
  loop:	-4 3 loop MFHI sp,4(29),32,V1
  R1 1,,L2
 .MAIN 0xFFFF,sp,sp

  XPROC	"a;b
"	3	4(29)

  MOVE	32,,,,L2 J ; c
CACHE

 BEQ	V1)$a0)loop JAL 1 L1 R1 $a0

  PROC;x
  XPROC 4(29)
 BEQ	1;x
  MOVEA 0x80001000
foo	L1
SP 32,,"a;b
",,loop ; c
 LW
  PUSH	"ab", $10;x
  POP	0x10,,(29),,R1,,(29) ; c
  MOVE	99999, CALL	99999, 99999  .STRING	$10,$10 PROC 
 L1:	0xFFFF))$10)zz ; c
 .SUB

 BEQ
  .SUB "ab",,$10,,4(29);x
R1	-4
	.SUB (29)
  .STRING	V1,loop,-4,10h

MTC0 $sp,,3 ; c
XVAR 
 POP R2

 L1:	(29)
 .MAIN	1)(29))32)$a0
  SP 2 "a;b
" 0x10

 R2	4(29)(R2(R1LUI 1 ; c
  LW	0x80001000;x
 .BYTE
  LW "ab", V1, 10h 
  foo	0xFFFF, $sp, 4(29),  
	BEQ ; c
 LW	2;x
foo	R1,$a0,V1,loop;x
	sync	L2 2 zz 
DIV	0x80001000,,sp,,$a0
	L2: 
	L2:	$a0,,1,,;x
BLTZ sp,sp,$sp,3;x
	LW "a;b
"	31	zz	L1foo	10h
 L1: sp	V1	R2	loop	.BYTE	(29),31,3,"a;b
"
  XVAR	$a0,,"ab",,31,,31

	JR -4, zz, 0x80001000

 XVAR 0x80001000 ; c
	SW sp RETF ; c
.TAG CACHE )(29))4(29))"a;b
" 
  x 32;x
J	$a0, 2	MTC0	"a;b
", 1, 1, L2
	JR 0xFFFF,3,31,V1 
CALL L1, -4, 0xFFFF, L2;x
	.TAG "ab", 0x10, 10h

	loop:	L2,,$sp,,1,,L2
  BGEZ	31 "a;b
" R2 10h

  foo	4(29),,0x80001000,,,,3 ; c
  L2:	loop;x
  PUSH	-4 1 "ab" 3
  MTC0 L1,,10h

	DIV	R2
sync 3 zz

	SW sp -4  
 SWBLTZ	"ab"PROC	-4 ; c
  CACHE
 CACHE 0xFFFF,,"a;b
",,0xFFFF,,0xFFFF

  .SUB -4

.TAG	0x10	4(29)
	addu	$a0(V1(L2L2:	zz(4(29)(99999(R2
PUSH 0xFFFF,,"ab",,0x80001000

  XVAR 32,"ab";x
 foo	31
ADDIU 2,1,2;x
	.BYTE;x
 ADDIU -4  zz;x
 XVAR 2
  R2  POP
 SP 0x10(10h(0xFFFF(0x10BGEZ loop,L1
PROC	,31 ; c
 MOVE 10h
BLTZ	99999;x
 SLL

 XVAR	L1 3 
  loop: 0xFFFF	loop	loop ; c
 .BYTE 31, 3, $a0, R2	R1	L1	$sp  POP $10 -4 0x10 SP L1, "a;b
", "a;b
", $10
JR	$sp, "a;b
", sp, 0x10	DIV ; c
	JAL $10(4(29)(sp
  CALL 0x80001000,10h,"a;b
",$sp

	.TAG	"a;b
" 32 0x10 R1
 NOP
	PUSH	$sp, 3, 2, 0xFFFFSP 0xFFFF	foo 31  SP	V1, $sp, 10h ; c
	BEQ $10
MOVEA	0x10
.TAG (29))10h)31)L1

 sync	, (29), loop, loop

 addu	2,,2 
  .TAG	L2, 31, V1, sp

	SP	(31(L2(sp ; c
	BEQ

	sync
 POP	loop(99999 
  PUSH 0x10 "a;b
" -4
  BLTZ $sp 3 "a;b
"

  SP	99999,,4(29),,0x10,,sp
.STRING	0x80001000,,,,(29) 
  MOVE L2((29)(0xFFFF
 a

BEQ	L2,,(29),,sp,,V1 
  JR zz	0x80001000	zz 
 MFHI	loop,0x80001000,$sp,loop MFHI	31(L1(3($sp
 JR  sp $a0
  SP 0xFFFF,,"ab",,2 ; c
 sync L1	32	sp	99999
	JR 0x80001000;x
	x	L1;x
	R2	loop 
	MOVEA sp
  SLL L1,,L1,,loop,,zz ; c
 .TAG
BGEZ	L1, R1, 0x10, L2 ; c
x L1,,L2,,R1,,-4	CALL 2 
 BEQ	sp	0x80001000	32 ; c
  SW	sp	V1
  JR	0x80001000,,L2,,V1,,$10	JAL $a0 
  MOVEA 32 ; c
  SW	sp.SUB	L1)-4)0x80001000

  PUSH	32, L2
 MFHI 32,,zz,,sp	LUI	,,$a0,,L1,,sp ; c
 .SUB 10h 
 L2: 
POP	$sp,$sp  L2:	sp ; c
 .MAIN ; c
	sync 31, loop, "ab", sp ; c
	MOVEA ; c
	ADDIU 
 CACHE;x
	CALL	sp;x
	a 0x10;x
 JR ; c
 L1: sp("ab"($a0

 POP CALL	L2
sync	$10
 .TAG	R1,L2
  x (29) 
	ADDIU x 
BGEZ	L1,(29),;x
  sync $sp	"a;b
"  .MAIN	10h,,10h,,31
 XPROC
  .SUB	32,,2,,0x10,,loop 
x ; c
  NOP 3

  .TAG L1,,$10

	x 32 loop 0xFFFF "a;b
"

  BLTZ $10
RETF 31	3	$a0;x
SLL zz, 4(29), (29) ; c
  sync	loop

  POP
	MOVEA
.STRING "a;b
";x
BNE	31, -4, L2, "ab"
  SP	"a;b
"	2	4(29)	"ab"
  NOP sp 3 L2 ; c
R1 (29))L1 ; c
 RETF	4(29)((29) ; c
  R2 1 31 $10 ; c
	BLTZ	zz(-4
 BGEZ L2	0x80001000		R1 10h 
NOP	"a;b
",99999,0x80001000;x
  addu
  POP;x
	LUI 0x10, 2, "ab", 32 
LW	$a0(10h(0x10(zz
 PROC;x
  .STRING  $a0
	BEQ
	SLL	loop	$a0	31
MOVEA	$sp V1 $10
 PROC  BEQ 99999, $10

  x ; c
loop:	3 $a0 (29) MOVEA 3(R1(L1;x
 addu	32  loop:	0xFFFF
LUI	(29)

  L2:	3(1("a;b
" ; c
  JAL R1;x
SLL	"ab" ; c
XVAR (29),,zz 
XVAR $sp(L1(99999(3
 RETF ; c
.MAIN 3(zz(R1 ; c
PROC "ab"	31	0xFFFF

  LWloop: 31,loop
	L1:	zz,L2;x
	.STRING	0xFFFF L2: -4 
	R1 L2)99999 
 PROC 99999 ; c
 MOVE R1

 MOVEA ; c
  MOVEA

 PUSH	31 31
PROC	loop)zz)L1)1;x
  JR 1, 0xFFFF, -4
	x	99999 -4
addu 31, sp, L1

PUSH 1
 a 0x80001000	1	zz	0xFFFF 
 DIV $10, 31, 1, $10SP	R1, 1, zz, 99999  XVAR	31 0x10 3 ; c
  SP 1;x
	SW R1
  CACHE (29)(2($10(zz ; c
  R1	2,,10h,,10h,,-4

	.MAIN 99999,,10h,,zz,,V1

 R1 L2
  SW $a0, 32 
  LW 10h((L1 
  BGEZ sp;x
  DIV	loop		0xFFFF	L1	.SUB "ab"	32	0x10

	L2:
  CACHE 
MTC0	V1
.BYTE	, 0x10 ; c
  PUSH	R1
	fooXVAR "a;b
" V1 4(29) 0x10
RETF	R1

  MFHI;x
LUI
	addu PUSH	(29),,4(29),,sp,,1 ; c
 .BYTE	(29)
  addu $10	0x10	0xFFFF	31 ; c
 LW zz	loop;x
 x 
 SLL	loop, 2;x
  .MAIN	L1 sp 
  BNE 0x10	loop	zz;x
 foo	L2)-4  MTC0	0xFFFF $sp zz zz 
 x 4(29)(31 .MAIN	1	0x10 
DIV R1
CALL ; c
  R2
NOP	"a;b
")10h)$sp)"ab" ; c
	BLTZ	R1)-4
  PROC	R2	(29)	0x80001000	0x80001000 ; c
	L1: 2  .STRING

	L1: 3, 0x80001000, loop, "a;b
"
 R1 "ab" V1 "a;b
"

 JR 0x80001000($10

  .SUB	3)2)zz
	addu R1 ; c
	foo	sp	31	;x
 SW	31, 1, 31, 1
 NOP	zz)V1)99999

  XVAR

  .SUB 0x80001000J $sp 3 4(29) 
  addu zz(sp

.SUB	4(29)((29)("a;b
"(32 ; c
.SUB 3,zz,"ab",R2 
 .STRING $a0, -4, V1

  loop:	-4;x
	L2: 
  .SUB	L1 ; c
 SP ,,"ab",,R1,,99999 ; c
LUI "a;b
"(99999 ; c
NOP loop,4(29) 
  BGEZ	$a0
 LW
BGEZ 99999,R2,$10,loopBLTZ zz, , L2 
	JR	V1($a0($a0(

	JR $a0)3)2)1 
	SP ; c
BNE

	NOP	R1	32	$a0	"a;b
"
 PUSH (29) L1 32 R2 
	JAL XVAR 0xFFFF,,"ab"
  PROC 4(29)	sp ; c
  loop:	SW	10h, 0xFFFF, loop, 0x80001000
	.MAIN 3	V1
  SLL;x
NOP R1
  BLTZ 10h, 99999, $sp, loop

	POP 0xFFFF,99999 ; c
L2: $a0(0x10

	MOVE (29) .TAG
	.SUB	$a0)R2)sp) 
  XVAR	$sp("ab"(31($a0 
 SLL	3 -4 (29) 1
L2: zz ; c
  RETF R1,$10,0x80001000;x
  MOVEA	R2,$a0,"a;b
"
 LUI -4(-4 
	J	$10	R2	sp	V1	MOVEA	foo	0x10 -4 99999 
 .BYTE	L1)4(29) 
 LUI ,10h,sp
	x ; c
	BGEZ 0xFFFF;x
  .STRING sp
  sync
 NOP	0x10)2)2 ; c
.MAIN	2	0xFFFF	sp ; c
  L1: V1,,4(29),,31,,sp 
  a loop ; c
  BEQ 3 1 -4
XVAR	L1

	SLL  SW	10h
  LW V1,,-4,,1,,0x80001000 ; c
.BYTE (29),,10h
  CALL R1, 4(29), 1, 4(29)
  x 0x80001000,3,R1,"a;b
" ; c
 MOVE L1;x
	R1 "ab",,99999 
 .MAIN	$10)(29)

	NOP	"a;b
",,0xFFFF,,3,,10h;x
addu	0x80001000 PROC;x
  PROC	"a;b
", 99999 ; c
LW	-4 
  .TAG 99999 $a0 
  XVAR ($sp($10(R1
	BEQ 
 LUI	99999,sp,loop
  loop:	3	$sp	"ab"

 LUI	32 31 0x80001000
	.BYTE	R1)32)loop)R1
 SLL
  DIV "ab"
	.STRING	3(0x10(R1("a;b
" ; c
 SP;x
 MOVE zz
	ADDIU -4,4(29)

 JAL

  JR 10h,3
  L2:	L2
L2: 31, 4(29), $10
 MOVE	3,3,,$sp
	.STRING	$a0;x
 SP R2

	SLL	zz ; c
 .BYTE 
	SW	4(29), 0x80001000, L1,  .STRING L2,,zz,,-4;x
 MOVEA 32 loop 4(29) 31

  PROC loop)-4)L2)(29)
 .MAIN PUSH L1(sp(R2
sync R1
  addu	R2,,1,,"a;b
";x
  SLL "a;b
"
 sync $10(L1 
  CALL V1 ; c
BNE

  .MAIN V1,R2
 DIV V1

	.BYTE 10h(-4(32 
SP;x
POP zz	31	R2	0x80001000
R1	0x80001000 MFHI	$a0(31(R1	ADDIU	loop

ADDIU	(29) 0x10 -4

 sync	2, 2
  CALL $a0 ;x
NOP 3 ; c
	.STRING 32	-4	(29) ; c
 XPROC	99999,,1,,1,,$a0
 DIV 0xFFFF,,zz

 R2	"ab"

 .BYTE (29)
J	$sp 1 $10 (29) 
ADDIU	R1)-4)4(29)
  .SUB	-4 L2
NOP 2)L2
ADDIU	$a0,"a;b
",0xFFFF,$10

  .SUB	0x80001000
JR	32,$a0;x
 PROC	3((29)
	SLL 32  CALL R2	10h	31	31

	a	$sp(SLL	V1

	LUI ; c
.BYTE	4(29)

 J loop, SW (29), "a;b
";x
 MFHI	$10,L2,$a0	foo R2,,$10,,4(29)

 foo	,0x80001000,$sp;x
 x

 MOVEA XPROC	R2,,0x10,,$a0,,0xFFFF
PROC 1
	R1	0x80001000
	BGEZ	2,,zz,,2 
MTC0	4(29) 0x80001000 
	.MAIN	4(29) 32 

sync ; c
 BEQ

 ADDIU sp, 10h, -4  MTC0 L1)R1)31)0x80001000
	BEQ	0x80001000, -4, loop, R2
  sync	0xFFFF, L2, 1  NOP	32((0x80001000

 BLTZ	R2, 2, 0x80001000 
  CALL	$10,,$a0,,31;x
JR V1(zz(0x80001000(L1

	PUSH (29),L1,R2

	L1:	10h(3(99999
  MTC0	99999 L1
	BLTZ	loop,,loop,,0xFFFF;x
 POP (29) 
  XPROC

  SLL 31
  MTC0	R1	ADDIU R2  PUSH 0x80001000)4(29))$10)32 
  JR $sp,"a;b
",sp	LW -4 zz "a;b
"
	XVAR	sp;x
BNE sp DIV 99999(1;x
a	3(1($a0;x
  foo
SP 10h	$sp	
  CACHE	1, $10, L2, L2SLL	V1,,-4,,$a0
  SW	3 
MOVE	,"ab",sp 
 BGEZ	0x10, sp, 3, 31
RETF	V1(L1(R1  x 0x10 CALL 0xFFFF ; c
J	"ab"	"a;b
"	0x80001000 ; c
  R1	$10	4(29)	4(29)
.MAIN 10h	$10 ; c
MFHI $10)-4;x
  SP "ab"("a;b
"

  BEQ
ADDIU 
 BNE	10h,R2,sp,4(29) .STRING	$sp
  SLL 4(29),2
 CACHE 4(29)
MTC0	-4)$a0
MFHIJR	$10,99999,32,0xFFFF  sync $10,-4,1

 XPROC "ab" ; c
BGEZ	"a;b
"
NOP  PROC $10 -4 
R1 3(10h ; c
.SUB 
  .SUB  DIV L2, zz 
 MOVE	0x80001000
  .TAG loop
.TAG
	SLL	loop	L1	4(29);x
  loop: 4(29), 99999
x 32 loop 1 
 sync	-4 
	PUSH loop
	L2: 4(29)((29)
	ADDIU	L2 ; c
 BLTZ	31,0xFFFF,0x10,10h ; c
  J	2,zz,L1 
	SP	$a0)spADDIU	2 4(29) loop 
  foo sp	loop

  SLL V1, 2, R1, 99999
 POP;x
  JR	0x80001000,,$10,,31	XPROC loop	R2	1	$10 foo	L1;x
LUI $a0)0x80001000)-4 ; c
MTC0	R2(1(99999("ab"
	RETF zz, 2
POP	R2;x
JAL	31,,R2,,$sp,,"a;b
" 
  JAL	-4)L2)zz
 x

 BNE	V1	$10	3	0x10

  J
	.STRING	-4 R2 ; c
  DIV	(29),,R2
  J		L2;x
	SW	L2 $10 L1 $10

 DIV	31

	R2	R2 NOP "a;b
"(L2($sp(31 
  XVAR	2(R2(99999 ; c
 x 0x80001000, R1
	BLTZ	V1 
 MFHI 2(10h((29) ; c
	.BYTE	R2,31,10h
	SP	-4, loop, R2	MFHI $sp)2 
 RETF loop,,0x80001000,,99999,,1.BYTE	zz 99999 $sp
LUI ; c
	MFHI 
 MTC0	10h ; c
	JR 3)(29)

MOVEA	99999(4(29)(4(29)(L1 ; c
	DIV	0xFFFF,$sp,2  BGEZ	$10 10h 31 $a0  LUI	zz	31	L2;x
NOP 31	0x80001000	$10	loop ; c
  BGEZ 1, zz, 4(29), "ab"
BGEZ )zz

  .TAG loop	"a;b
"	L1  SLL "ab"	L2	R1 
	BGEZ 4(29) 2
JR.BYTE	"ab"
  SLL 
.SUB
  XPROC	-4, "ab", $10;x
 SP $10((0xFFFF(0x80001000 
MOVE	L1 
  .TAG 0xFFFF	(29)	R1 
NOP	$a0,V1,loop,loop 
  XPROC L1,, 
	R2 0x80001000)0x80001000
  .STRING	4(29)	V1	L1 ; c
.MAIN 
	LUI $sp
  CALL
  JAL
	a	0xFFFF, 2, -4

  MFHI	0xFFFF(1(-4(L2
 MOVE	99999
	.SUB	4(29)
	.STRING loop;x
 loop: R1 $10 spXVAR 10h

ADDIU 
	MTC0 31;x
 JAL 0x10
	MFHI ; c
	loop: "ab",,V1
XPROC	V1, sp, 32

 PUSH	32 1
 .TAGJR
 XVAR

  RETF	 31 10h 0x10	BNE	L1 ; c
	MFHI 0xFFFF, 32, 0xFFFF, 31

	PUSH
	L1:	"a;b
" BLTZ $10	3	10h 
  BNE ; c
 JAL	V1,,0x80001000;x
  DIV
  .TAG	, sp, $10

	NOP R1POP L2

POP

 MTC0	3,,10h,,$a0 
	NOP 32 sp 0xFFFF spMOVE 3	$10	V1 
R1 $10	R1	$sp;x
  x 4(29))31)3)4(29);x
 PROC	3	(29)	spR2	R1,0x80001000,V1,R1
	JR ; c
  BLTZ 31		31
  .BYTE	$sp((29)(4(29)(3  XPROC R1;x
 LW sp
 BGEZ sp,,zz,,3

	.TAG 3 R1 31
 MTC0	L1,V1 
  CACHE L1	4(29)
XVAR	0xFFFF	$sp	(29)	L1 
  .BYTE $a0, (29), 3, 0xFFFF 
 BGEZ	, 0x10 ; c
	.STRING

  CALL	4(29) loop zz  ; c
	PUSH 32,zz,99999

 PUSH 99999, 31, R2 ; c
	foo	loop(31 ; c
 PROC $sp,,,,3 
R1
 POP 2, L1, $10
DIV
 LUI	-4	1	"ab"R1 "a;b
"(zz(zz(loop;x
.TAG 1 
.MAIN	R1;x
  BEQ	R2, L2
	.MAIN

a ,,R1
.SUB 0xFFFF(31(R2(V1 ; c
	R2 L2, L2, "ab", $sp
R2	$a0
  LUI R1 ; c
  NOP	R1)3)4(29))"ab";x
BNE "ab"

  .STRING 1,3,0xFFFF,"a;b
" XPROC 31,,V1,,0x10,,2	a	$sp(R2($sp(3
  ADDIU 1
	addu 4(29)	10h 
  XPROC 	R1	2	0x10;x
 ADDIU
 RETF	$sp,,0x10,,,,3

 JR "a;b
"	31	L1	0x10 
	RETF	, (29)
 PROC 0x80001000((29) 
	SLL	$a0 ; c
 CACHE	0xFFFF,0xFFFF,zz
SLL R2(R2(V1(R1;x
MTC0 10h;x
  MOVEA	$sp("a;b
"(32(R1

	RETF R2(4(29) 
 R1 0xFFFF
  XVAR	99999 
  LW	R2	10h
 RETF 4(29) 
	R1	4(29)	-4	$sp	0x80001000 XVAR	sp)2) 
MOVEA $10

  foo	R2,sp,$10 BEQ "ab"	V1	zz
  a $a0 ; c
  BLTZ 3	L2	zz	31
	ADDIU;x
 MTC0	0x80001000, 10h, "ab"
 .BYTE	0x10)zz)L2;x
  x
MOVE	31)0x10

  addu $10 0x10 foo	10h,,V1
 SW	$sp 4(29) R1 3
.SUB	$spCALL	$sp $sp "ab";x
 R1 R2, $a0, 4(29), 31
	XVAR	"a;b
" L1 1 L2

 LUI ; c
 .MAIN	, 4(29) ; c
 addu	L1 -4 31 
	SW $sp ; c
XPROC
  DIV	R1, 0x10, 32
	RETF 10h ; c
  RETF	"a;b
",L1
	NOP	-4,10h MTC0MTC0 ; c
	.STRING
	sync	0x10	3
	MTC0 L2
  loop:	-4,3,31,"ab" ; c
  JR 31)1)zz

  R1 2, zz, $a0, -4 ; c
  SP	sp,,V1SP	L2 
	a "ab",99999 
RETF	(29)	0x10 
 BNE;x
	L1: "ab",,0xFFFF;x
 sync	"ab" a	0x10)1)3)10h
addu	10h	loop	0x10
SLL 32 .TAG sp)L2)"a;b
"
 MTC0 "ab"		R1
	.STRING	R1SW	0x10,,(29),,$10 MOVE	3 3 1	.TAG 
 .MAIN 
JAL	2 31
 J 0x10(L1
	CACHE	
MTC0 "a;b
")32)2)0x80001000
	CACHE 31,"ab",V1,3;x
  R1	L1,,L1

L1:	-4,0xFFFF,3,2
 BLTZ	loop ; c
 a "a;b
",,10h,,L2,,(29);x
 sync ; c
	MFHI;x
  DIV
	loop:	0x80001000 
POP	4(29)($10;x
a V1, (29)
CALL 31,3,zz,$sp ; c
SW	4(29),,1,,99999MFHI 0x10, 3;x
  ADDIU L2
  .STRING "ab")zz)4(29))0x10;x
PUSH 32,,  R1	-4	3	V1	L1 
  R1  99999 loop 31 
RETF	$10)L2))"a;b
" 
	POP;x
  RETF zz;x
  BEQ	4(29)	XPROC.MAIN sp ; c
CACHE	R2,10h,R1,;x
 XVAR	1

  SW  foo 4(29))10h

 MFHI	3

	MFHI 4(29) 31 
loop:	,,zz,,0xFFFF,,32 ; c
  BLTZ (29),"a;b
",sp,V1

 .MAIN L1(0xFFFF(32(loop 
  BNE	1(sp;x
 .MAIN ,,L1,,31 ; c
  XVAR 32)R1)32)loop.MAIN;x
.STRING	0x80001000	4(29)	"a;b
"

  JR  .SUB	(29),4(29),0xFFFF;x
J	32, loop, 3

 MTC0	1	$a0	99999
  LW "ab"(0x10(0x80001000
  foo 2,,R2

  JAL	"a;b
"	L1:;x
	x 31	0x10

  a	L1($a0(1 ; c
	LW	MOVE 31 
LW	L2;x
  SP ; c
  SP 3
  CACHE loop;x
	R2	"a;b
",,4(29),,10h
 SLL;x
	BLTZ	L2 
 x	(29))0xFFFF)99999)31

	foo 3
 a ; c
 .STRING 0x80001000 2 R2 L1 ; c
 SW	4(29)(4(29)(L2("a;b
"

	POP 4(29) V1

.TAG $sp)32)$sp
	BEQ	,$sp,V1,1 ; c
BGEZ;x
  CALL
.TAG 0x10	L1	"ab"	32;x
  NOP	$10
 sync

 .SUB -4 
BGEZ "ab",(29),10h,1 
  a	$10 
	.BYTE	$a0,"ab","ab",10h  ADDIU 1, V1, 99999 ; c
PROC
 L2: zzx 2	32	0x10	R2
 LUI 0x10 
 R2 $sp 3 3

 L2: zz,2 PUSH	zzL2: sp,L2,2,10h ; c
  BGEZ	zz,,10h,,3 
MFHI 99999;x
XVAR 
.MAIN	"a;b
";x
  MOVEA 2	R1	V1	R1 ; c
SW	0x80001000, 10h ; c
  R2 zz(10h(32  PUSH 99999;x
	NOP

  .TAG	loop	L2	0xFFFF	32
  x	32,31,R1,R1 
 NOP	R1,,zz,,V1 
BLTZ	99999;x
NOP	$a0
	MOVEA -4;x
 BLTZ ; c
 RETF sp;x
MOVE	-4, "ab"

 LW	V1
  MOVE	L1: "a;b
"

	foo	31	sp	sp
	XVAR	L1, 10h, R1, L2
MFHI -4 R2 loop -4

 PUSH loop)"ab" 
MOVEA 3 zz zz

 a sp
	MFHI

 SW

.STRING 10h 
sync R2)L2)3)"a;b
"
 R1 32)loop)sp)R2
  LW	L1,sp ; c
  MFHI	"a;b
")0x10)R2
	x R1,$10 ; c
  MOVE	0xFFFF, V1, 2, loop;x
  JR 2, , "ab" ; c
  BEQ
  PROC "a;b
",R1LW	(29)
  sync	-4	"a;b
"	V1	0x10

 JR;x
  ADDIU 32
 SLL	0x80001000,,L1,,0x80001000,,loop

  CALL	32

BLTZ zz(R1($sp;x
SW	,sp,0x80001000 ; c
	J -4, zz, 32 
L1: 
  SLL $sp	zz		0x10

  SP	3 L1 L1
 MOVEA 0x80001000
  MFHI zzJAL 0x10
 CACHE	99999