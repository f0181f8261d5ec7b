; The video interface started from a table of register values: vi_ntsc.bin
; holds 14 big-endian words, the registers at offsets 4 to 52 (origin,
; width, ... y scale; NTSC, 320 x 240, 16 bits a pixel, the frame buffer at
; 0x00100000) and then the status register at offset 0, written last
; because it starts the picture.
        XVAR frame 0xA0100000   ; the frame buffer, uncached
        XVAR drawn 0x80300000

; vi_setup: uses registers 2, 8, 9 and 10 only, as a compiled caller allows.
PROC vi_setup
        MOVEA 9,vi_table
        LUI 8,$A440
        ORI 10,0,13
NEXT:   LW 2,0(9)
        SW 2,4(8)
        ADDIU 8,8,4
        ADDIU 10,10,$FFFF
        BNE 10,0,NEXT
        ADDIU 9,9,4             ; in the delay slot: the next value
        LW 2,0(9)
        LUI 8,$A440
        SW 2,0(8)               ; status
        RETF
        NOP
        .TAG "vi_table"
        .FILE "vi_ntsc.bin"
