; The sample's drawing procedures.

; a0 = band 0 to 7; v0 = two pixels of its colour, 5 bits each of red,
; green and blue and one opaque bit: white, yellow, cyan, green, magenta,
; red, blue, black.
PROC bar_colour
        ORI 8,0,7
        SUBU 4,8,4              ; bit 0 blue, bit 1 red, bit 2 green
        ORI 2,0,1
        ANDI 8,4,1
        BEQ 8,0,NOBLUE
        NOP
        ORI 2,2,$003E
NOBLUE: ANDI 8,4,2
        BEQ 8,0,NORED
        NOP
        ORI 2,2,$F800
NORED:  ANDI 8,4,4
        BEQ 8,0,NOGREEN
        NOP
        ORI 2,2,$07C0
NOGREEN: SLL 8,2,16
        RETF
        OR 2,2,8                ; in the delay slot: both pixels

; a0 = address, a1 = number of words (at least 1), a2 = the word;
; v0 = the address behind the last word stored.
PROC fill_words
FILL:   SW 6,0(4)
        ADDIU 5,5,$FFFF
        BNE 5,0,FILL
        ADDIU 4,4,4             ; in the delay slot: the next word
        RETF
        OR 2,4,0
