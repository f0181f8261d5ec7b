; Assembly helpers of the compiled sample: the video interface set up for a
; 320 x 240 screen of 16-bit pixels, and the addresses the program uses.
        XVAR frame 0xA0100000   ; the frame buffer, uncached
        XVAR drawn 0x80300000

; video_init: NTSC, 320 x 240, 16 bits a pixel, the frame buffer at
; 0x00100000. Uses registers 8 and 9 only, as a compiled caller allows.
PROC video_init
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
        RETF
        NOP
