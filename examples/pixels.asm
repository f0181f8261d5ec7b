; The colour bars sample's colour table.

; a0 = band 0 to 7; v0 = its colour as a 16-bit pixel, 5 bits each of red,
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
NOGREEN: RETF
        NOP
