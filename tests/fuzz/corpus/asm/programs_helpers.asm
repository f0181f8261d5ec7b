; Assembly helpers for the compiled programs: result words at fixed
; addresses, and procedures that follow the compiler's calling convention
; (arguments 1 to 4 in registers 4 to 7, 5 to 8 at 16 to 28 of the caller's
; frame; registers 16, 29 and 31 preserved).
        XVAR marker 0x80300000
        XVAR out 0x80300004
        XVAR bytes 0x80300100
        XVAR halves 0x80300200
        XVAR words 0x80300300
        XVAR seen 0x80300400

; seen[0] to seen[5] = the six arguments.
PROC record_six
        MOVEA 8,seen
        SW 4,0(8)
        SW 5,4(8)
        SW 6,8(8)
        SW 7,12(8)
        LW 9,16(29)
        SW 9,16(8)
        LW 9,20(29)
        SW 9,20(8)
        RETF
        NOP

; seen[6] = the length of the string at a0, seen[7] = its first four bytes.
PROC measure
        ADDU 8,4,0
        ADDU 2,0,0
COUNT:  LBU 9,0(8)
        BEQ 9,0,DONE
        NOP
        ADDIU 2,2,1
        BEQ 0,0,COUNT
        ADDIU 8,8,1             ; in the delay slot: the next byte
DONE:   MOVEA 8,seen
        SW 2,24(8)
        LW 9,0(4)
        SW 9,28(8)
        RETF
        NOP
