; A SUB object: data words of its own and a procedure that counts in a
; variable of the MAIN object.
        DW SUBVAR
        DW LIMIT
        XVAR FIRST 0            ; an offset into this object: SUBVAR
        XVAR HIGHSLOT 0x8030FFF0

PROC bump
        MOVE 8,COUNT
        ADDIU 8,8,1
        MOVE COUNT,8
        RETF
        NOP
