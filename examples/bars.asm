; Sample program: eight colour bars, white to black, on a 320 x 240 screen
; of 16-bit pixels, drawn with the runtime library (video_init, fill_rect).
; When the picture is complete it sets the word at 0x80300000 to 1 and
; waits for ever.
        .MAIN
        XVAR DRAWN 0x80300000

PROC main
        OR 4,0,0
        CALL video_init         ; mode 0: 16-bit pixels
        NOP
        ADDIU 29,29,$FFE8       ; room for fill_rect's fifth argument at 16(29)
        OR 17,0,0               ; s1 = band number
BAND:   OR 4,17,0
        CALL bar_colour
        NOP
        SW 2,16(29)             ; colour
        OR 4,0,0                ; x
        ORI 8,0,30
        MULTU 17,8
        MFLO 5                  ; y = 30 lines a band
        ORI 6,0,320             ; width
        CALL fill_rect
        ORI 7,0,30              ; in the delay slot: height
        ADDIU 17,17,1
        ORI 8,0,8
        BNE 17,8,BAND
        NOP

        ORI 8,0,1
        MOVE DRAWN,8
HALT:   BEQ 0,0,HALT
        NOP
