; The runtime's numbers on screen: draw_number writes a value's digits
; into a string on its stack frame and draws it with draw_text.
        .SUB

; draw_number(x, y, value, base, color): the value, unsigned, in base 2 to
; 16 (any other base counts as 10), upper-case digits, no leading zeros
; (0 shows "0"), from (x, y) one 8 x 8 cell a digit. The fifth argument
; comes on the caller's stack, at 16(29).
PROC draw_number
        ADDIU 29,29,$FFC8       ; 56 bytes: the digits at 16 to 48, ra at 52
        SW 31,52(29)
        ADDIU 8,7,$FFFE
        SLTIU 8,8,15            ; base 2 to 16?
        BNE 8,0,DNBASE
        NOP
        ORI 7,0,10
DNBASE: SB 0,48(29)             ; the string's end
        ADDIU 9,29,48           ; r9 = the first digit so far
DNDIGIT: DIVU 6,7
        MFHI 10                 ; r10 = the lowest digit
        MFLO 6
        SLTIU 2,10,10
        BNE 2,0,DNSTORE
        ADDIU 10,10,$30         ; in the delay slot: '0' + digit
        ADDIU 10,10,7           ; 'A' for 10
DNSTORE: ADDIU 9,9,$FFFF
        BNE 6,0,DNDIGIT
        SB 10,0(9)              ; in the delay slot: the digit
        OR 6,9,0                ; the string
        CALL draw_text
        LW 7,72(29)             ; in the delay slot: the color, 16(29) of the caller
        LW 31,52(29)
        ADDIU 29,29,56
        RETF
        NOP
