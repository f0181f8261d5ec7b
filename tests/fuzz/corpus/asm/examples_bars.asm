; Sample program: eight colour bars, white to black, on a 320 x 240 screen
; of 16-bit pixels. When the picture is complete it sets the word at
; 0x80300000 to 1 and waits for ever.
        .MAIN
        XVAR DRAWN 0x80300000

PROC main
        ; The video interface: NTSC, 320 x 240, 16 bits a pixel, the frame
        ; buffer at 0x00100000 (0xA0100000 uncached).
        LUI 8,$A440
        LUI 9,$0010
        SW 9,4(8)               ; origin
        ORI 9,0,320
        SW 9,8(8)               ; width
        ORI 9,0,$0200
        SW 9,12(8)              ; vertical interrupt line
        SW 0,16(8)              ; current line: clears the interrupt
        LUI 9,$03E5
        ORI 9,9,$2239
        SW 9,20(8)              ; burst
        ORI 9,0,$020D
        SW 9,24(8)              ; vertical sync
        ORI 9,0,$0C15
        SW 9,28(8)              ; horizontal sync
        LUI 9,$0C15
        ORI 9,9,$0C15
        SW 9,32(8)              ; leap
        LUI 9,$006C
        ORI 9,9,$02EC
        SW 9,36(8)              ; horizontal video start and end
        LUI 9,$0025
        ORI 9,9,$01FF
        SW 9,40(8)              ; vertical video start and end
        LUI 9,$000E
        ORI 9,9,$0204
        SW 9,44(8)              ; vertical burst
        ORI 9,0,$0200
        SW 9,48(8)              ; x scale
        ORI 9,0,$0400
        SW 9,52(8)              ; y scale
        ORI 9,0,$320E
        SW 9,0(8)               ; status: 16-bit pixels, gamma, resampling

        ; Eight bands of 30 lines, 160 words (two pixels each) a line.
        LUI 16,$A010            ; s0 = where the next band starts
        OR 17,0,0               ; s1 = band number
BAND:   OR 4,17,0
        CALL bar_colour
        NOP
        OR 4,16,0
        ORI 5,0,4800
        OR 6,2,0
        CALL fill_words
        NOP
        OR 16,2,0
        ADDIU 17,17,1
        ORI 8,0,8
        BNE 17,8,BAND
        NOP

        ORI 8,0,1
        MOVE DRAWN,8
HALT:   BEQ 0,0,HALT
        NOP
