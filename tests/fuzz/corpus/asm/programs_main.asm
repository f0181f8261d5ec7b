; The MAIN object of the end-to-end run. It leaves its results in RDRAM from
; 0x80300004 on and sets the marker word at 0x80300000 last.
        DW COUNT
        .MAIN
        XVAR MARKER 0x80300000
        XVAR RESULTS 0x80300004

; v0 = 3 * a0. The MAIN object's code starts at 0x8020007C, so this
; procedure, behind the one data word, is at 0x80200080: strings.asm calls
; it by that absolute address.
PROC triple
        ADDU 2,4,4
        RETF
        ADDU 2,2,4              ; in the delay slot of the return

PROC main
        MOVEA 16,RESULTS        ; s0 = the results

        ; the string of a SUB object, through its tag
        MOVEA 4,GREETING
        CALL string_stats
        NOP
        SW 2,0(16)              ; length
        SW 3,4(16)              ; byte sum
        MOVEA 8,GREETING
        LW 9,0(8)
        SW 9,8(16)              ; its first four bytes

        ; a procedure reached through its absolute address, twice
        ORI 4,0,7
        CALL triple_twice
        NOP
        SW 2,12(16)

        ; a counter of this object, bumped three times by the other SUB
        MOVE COUNT,0
        ORI 17,0,3
BUMP:   CALL bump
        NOP
        ADDIU 17,17,$FFFF
        BNE 17,0,BUMP
        NOP
        MOVE 9,COUNT
        SW 9,16(16)

        ; the other SUB's first data word, by its name and by an offset
        MOVE 9,SUBVAR
        SW 9,20(16)
        MOVE 9,FIRST
        SW 9,24(16)

        ; a variable whose low address half needs the carry into the high half
        ORI 9,0,$5A5A
        MOVE HIGHSLOT,9
        MOVEA 10,HIGHSLOT
        SW 10,28(16)

        ; a forward branch skips a store
        ORI 9,0,$600D
        BEQ 0,0,SKIP
        NOP
        ORI 9,0,$0BAD
SKIP:   SW 9,32(16)

        ORI 8,0,1
        MOVE MARKER,8
DONE:   BEQ 0,0,DONE
        NOP
