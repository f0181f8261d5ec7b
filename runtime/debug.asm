; The runtime's debug text and test end. Text goes to the IS-Viewer
; channel at 0xB3FF0000 (bytes from 0xB3FF0020, then their count to
; 0xB3FF0014), which the mupen64plus core prints line by line and n64run
; passes to stdout; on a console without it the writes go nowhere. The word
; at 0x000FFFF0 counts the bytes of the line still open (0 after a line
; end), so n64run can end that line when the run ends, and so a line is
; broken after 500 bytes: the core's channel holds 512 and drops more.
        .SUB

; debug_print(string): sends the NUL-terminated string in pieces of at most
; 256 bytes, each line end closing a piece (the channel keeps nothing of a
; piece behind its first line end).
PROC debug_print
        LUI 8,$B3FF             ; r8 = the IS-Viewer
        LUI 1,$A010
        LW 3,$FFF0(1)           ; r3 = bytes on the open line
DPPIECE: SLTIU 2,3,500
        BNE 2,0,DPROOM
        NOP
        LBU 2,0(4)              ; the line is full: unless the text ends it
        BEQ 2,0,DPROOM          ; itself or has ended, end it first
        XORI 2,2,10
        BEQ 2,0,DPROOM
        XORI 2,2,7              ; (10 ^ 13: a CR)
        BEQ 2,0,DPROOM
        NOP
        LUI 2,$0A00
        SW 2,$20(8)
        ORI 2,0,1
        SW 2,$14(8)
        OR 3,0,0
        SW 0,$FFF0(1)
DPROOM: OR 9,0,0                ; r9 = bytes in this piece
        OR 10,0,0               ; r10 = the word being filled
DPBYTE: LBU 2,0(4)
        BEQ 2,0,DPREST
        NOP
        SLL 10,10,8
        OR 10,10,2
        ADDIU 4,4,1
        ADDIU 9,9,1
        ADDIU 3,3,1
        XORI 2,2,10
        BNE 2,0,DPWORD
        NOP
        OR 3,0,0                ; a line end: a new line begins
DPWORD: ANDI 2,9,3
        BNE 2,0,DPMORE
        NOP
        ADDU 2,8,9
        SW 10,$1C(2)            ; a full word, at 0x20 + count - 4
        OR 10,0,0
DPMORE: BEQ 3,0,DPREST          ; a line end closes the piece
        NOP
        SLTIU 2,3,500
        BEQ 2,0,DPREST          ; so does a full line
        NOP
        SLTIU 2,9,256
        BNE 2,0,DPBYTE
        NOP
DPREST: ANDI 2,9,3              ; bytes in the last, partial word
        BEQ 2,0,DPSEND
        NOP
        ORI 1,0,4
DPALIGN: SLL 10,10,8            ; first byte to the top
        ADDIU 2,2,1
        BNE 2,1,DPALIGN
        NOP
        ADDIU 2,0,$FFFC
        AND 2,9,2
        ADDU 2,8,2
        SW 10,$20(2)
DPSEND: BEQ 9,0,DPDONE          ; nothing in this piece: the text has ended
        NOP
        SW 9,$14(8)             ; the count: the channel takes the bytes
        LUI 1,$A010
        SW 3,$FFF0(1)           ; 0xA00FFFF0: bytes on the open line
        BEQ 0,0,DPPIECE
        NOP
DPDONE: RETF
        NOP

; debug_hex(value): sends the value as 8 upper-case hexadecimal digits.
PROC debug_hex
        ADDIU 29,29,$FFE8       ; 24 bytes: the digits at 0 to 8, ra at 20
        SW 31,20(29)
        SB 0,8(29)
        ORI 8,0,8               ; r8 = digits left
        ADDIU 9,29,8            ; r9 = behind the last digit
DHDIGIT: ANDI 10,4,15
        SLTIU 2,10,10
        BNE 2,0,DHSTORE
        ADDIU 10,10,$30         ; in the delay slot: '0' + digit
        ADDIU 10,10,7           ; 'A' for 10
DHSTORE: ADDIU 9,9,$FFFF
        SB 10,0(9)
        SRL 4,4,4
        ADDIU 8,8,$FFFF
        BNE 8,0,DHDIGIT
        NOP
        OR 4,29,0
        CALL debug_print
        NOP
        LW 31,20(29)
        ADDIU 29,29,24
        RETF
        NOP

; test_exit(code): leaves the code at 0x000FFFFC and the word "EXIT" at
; 0x000FFFF8, where n64run looks for them, and stops the program there.
PROC test_exit
        LUI 8,$A010
        SW 4,$FFFC(8)
        LUI 9,$4558
        ORI 9,9,$4954
        SW 9,$FFF8(8)
TEHALT: BEQ 0,0,TEHALT
        NOP
