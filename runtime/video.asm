; The runtime's screen: video_init sets up the video interface for a
; 320 x 240 NTSC picture and clears it; wait_vblank waits for the next
; vertical blank; video_swap shows the buffer just drawn and hands the
; other one for drawing. The frame buffers sit at 0x00100000 and 0x00180000
; and are reached uncached through 0xA0100000 and 0xA0180000: 320 x 240
; pixels, 2 bytes each in mode 0 (5 bits red, green, blue, one opaque bit),
; 4 bytes each in mode 1 (8 bits red, green, blue, alpha).
;
; Like every procedure of the runtime these follow the compiler's calling
; convention: arguments in registers 4 to 7, registers 1 to 10 may change,
; 16, 29 and 31 (and all others) are kept.
        DW video_mode           ; 0 or 1 once video_init has run
        DW draw_buffer          ; the buffer drawn into, uncached: 0xA0100000 or 0xA0180000

        .SUB
        XVAR frame_buffer 0xA0100000
        XVAR frame_buffer2 0xA0180000

; video_init(mode): mode 0 = 16-bit pixels, mode 1 = 32-bit pixels (any
; other value counts as 0).
PROC video_init
        PUSH 31                 ; the exception handler first, for crash reports
        CALL exception_install  ; (it keeps r4)
        NOP
        POP 31
        ORI 8,0,1
        BEQ 4,8,VIMODE
        NOP
        OR 4,0,0
VIMODE: MOVE video_mode,4
        ; Clear both frame buffers: 153600 bytes each in mode 0, twice that
        ; in mode 1; the first is shown and drawn into.
        LUI 8,$A010
        MOVE draw_buffer,8
        LUI 9,$0002
        BEQ 4,0,VICLEAR
        ORI 9,9,$5800           ; in the delay slot: 0x25800 bytes
        SLL 9,9,1
VICLEAR: ADDU 9,9,8             ; the end of the buffer
        LUI 10,$A018            ; r10 = the second buffer
VIZERO: SW 0,0(8)
        SW 0,0(10)
        ADDIU 10,10,4
        ADDIU 8,8,4
        BNE 8,9,VIZERO
        NOP
        ; The video interface registers, from 0xA4400000.
        LUI 8,$A440
        LUI 9,$0010
        SW 9,4(8)               ; origin: 0x00100000
        ORI 9,0,320
        SW 9,8(8)               ; line length in pixels
        ORI 9,0,$0200
        SW 9,12(8)              ; vertical interrupt at half-line 512
        SW 0,16(8)              ; current line: clears the interrupt
        LUI 9,$03E5
        ORI 9,9,$2239
        SW 9,20(8)              ; NTSC burst
        ORI 9,0,$020D
        SW 9,24(8)              ; 525 half-lines a field
        ORI 9,0,$0C15
        SW 9,28(8)              ; horizontal sync
        LUI 9,$0C15
        ORI 9,9,$0C15
        SW 9,32(8)              ; leap
        LUI 9,$006C
        ORI 9,9,$02EC
        SW 9,36(8)              ; horizontal video 108 to 748: 640 output pixels
        LUI 9,$0023
        ORI 9,9,$0203
        SW 9,40(8)              ; vertical video half-lines 35 to 515: 240 lines
        LUI 9,$000E
        ORI 9,9,$0204
        SW 9,44(8)              ; vertical burst
        ORI 9,0,$0200
        SW 9,48(8)              ; x scale 0.5: 320 pixels
        ORI 9,0,$0400
        SW 9,52(8)              ; y scale 1.0: 240 lines
        ORI 9,0,$320E
        ADDU 9,9,4              ; pixel size 2 (16-bit) or 3 (32-bit)
        SW 9,0(8)               ; status: pixel size, gamma, resampling
        RETF
        NOP

; wait_vblank(): returns at the next vertical interrupt, which the video
; interface raises once a frame after video_init (without it, never).
PROC wait_vblank
        LUI 8,$A440
        SW 0,16(8)              ; clear an interrupt still pending
        LUI 9,$A430
WVWAIT: LW 10,8(9)              ; MI_INTR: bit 3 is the video interface
        ANDI 10,10,8
        BEQ 10,0,WVWAIT
        NOP
        SW 0,16(8)              ; clear it
        RETF
        NOP

; video_swap(): shows the buffer just drawn from the next vertical blank
; on, waits for that blank, and hands the other buffer for drawing
; (draw_buffer). It takes the place of wait_vblank in a program's frame.
PROC video_swap
        MOVE 8,draw_buffer
        LUI 9,$A440
        LUI 10,$1FFF
        ORI 10,10,$FFFF
        AND 10,8,10
        SW 10,4(9)              ; origin: the buffer just drawn, physical
        SW 0,16(9)              ; clear an interrupt still pending
        LUI 10,$A430
VSWAIT: LW 2,8(10)              ; MI_INTR: bit 3 is the video interface
        ANDI 2,2,8
        BEQ 2,0,VSWAIT
        NOP
        SW 0,16(9)
        LUI 9,$0008
        XOR 8,8,9               ; 0xA0100000 <-> 0xA0180000
        MOVE draw_buffer,8
        RETF
        NOP
