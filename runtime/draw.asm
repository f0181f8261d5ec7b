; The runtime's drawing: rectangles and text, clipped to the 320 x 240
; screen, into the frame buffer draw_buffer names, in the pixel form of
; the mode video_init set (a 16-bit colour in the low half of the word in
; mode 0, a 32-bit colour in mode 1).
; Positions and sizes are signed: parts left of or above the screen are
; clipped like those right of or below it.
        .SUB

; fill_rect(x, y, width, height, color): the fifth argument comes on the
; caller's stack, at 16(29).
PROC fill_rect
        LW 2,16(29)             ; r2 = colour
        ADDU 6,4,6              ; r6 = x end (exclusive)
        ADDU 7,5,7              ; r7 = y end
        SLT 8,4,0
        BEQ 8,0,FRLEFT
        NOP
        OR 4,0,0                ; x below 0: from 0
FRLEFT: SLT 8,5,0
        BEQ 8,0,FRTOP
        NOP
        OR 5,0,0                ; y below 0: from 0
FRTOP:  ORI 8,0,320
        SLT 9,8,6
        BEQ 9,0,FRRIGHT
        NOP
        OR 6,8,0                ; x end beyond 320: to 320
FRRIGHT: ORI 8,0,240
        SLT 9,8,7
        BEQ 9,0,FRBOTTOM
        NOP
        OR 7,8,0                ; y end beyond 240: to 240
FRBOTTOM: SLT 8,4,6
        BEQ 8,0,FRDONE          ; nothing left of the width
        NOP
        SLT 8,5,7
        BEQ 8,0,FRDONE          ; or of the height
        NOP
        MOVE 3,video_mode       ; r3 = mode
        MOVE 10,draw_buffer     ; the frame buffer drawn into
        ORI 8,0,1
        BEQ 3,8,FR32
        NOP
FR16Y:  ORI 9,0,320
        MULTU 5,9
        MFLO 8
        ADDU 8,8,4
        SLL 8,8,1
        ADDU 8,8,10             ; r8 = the line's first pixel
        SUBU 9,6,4
        SLL 9,9,1
        ADDU 9,9,8              ; r9 = behind its last
FR16X:  SH 2,0(8)
        ADDIU 8,8,2
        BNE 8,9,FR16X
        NOP
        ADDIU 5,5,1
        BNE 5,7,FR16Y
        NOP
        RETF
        NOP
FR32:   ORI 9,0,320
        MULTU 5,9
        MFLO 8
        ADDU 8,8,4
        SLL 8,8,2
        ADDU 8,8,10
        SUBU 9,6,4
        SLL 9,9,2
        ADDU 9,9,8
FR32X:  SW 2,0(8)
        ADDIU 8,8,4
        BNE 8,9,FR32X
        NOP
        ADDIU 5,5,1
        BNE 5,7,FR32
        NOP
FRDONE: RETF
        NOP

; draw_text(x, y, string, color): one 8 x 8 cell per byte of the
; NUL-terminated string, left to right from (x, y); a byte outside 0x20 to
; 0x7E leaves its cell empty. Only the glyph's pixels are drawn.
PROC draw_text
        PUSH 16
        PUSH 17
        PUSH 18
        PUSH 19
        MOVE 19,draw_buffer     ; r19 = the frame buffer drawn into
        MOVE 3,video_mode       ; r3 = mode
        MOVEA 18,runtime_font   ; r18 = the glyph of 0x20
DTCHAR: LBU 2,0(6)
        BEQ 2,0,DTEND
        NOP
        ADDIU 2,2,$FFE0         ; the byte less 0x20
        SLTIU 10,2,95
        BEQ 10,0,DTNEXT         ; not printable: an empty cell
        NOP
        SLL 2,2,3
        ADDU 8,18,2             ; r8 = its eight rows
        OR 16,0,0               ; r16 = row
DTROW:  ADDU 10,8,16
        LBU 9,0(10)             ; r9 = the row's pixel bits, leftmost in bit 4
        OR 17,0,0               ; r17 = column
DTCOL:  ANDI 10,9,$10
        BEQ 10,0,DTSKIP
        NOP
        ADDU 10,4,17            ; r10 = screen x
        SLTIU 2,10,320          ; unsigned: a negative x is far right
        BEQ 2,0,DTSKIP
        NOP
        ADDU 2,5,16             ; r2 = screen y
        SLTIU 1,2,240
        BEQ 1,0,DTSKIP
        NOP
        ORI 1,0,320
        MULTU 2,1
        MFLO 2
        ADDU 2,2,10             ; r2 = pixel index
        ORI 1,0,1
        BEQ 3,1,DT32
        OR 1,19,0               ; in the delay slot: the frame buffer
        SLL 2,2,1
        ADDU 2,2,1
        BEQ 0,0,DTSKIP
        SH 7,0(2)               ; in the delay slot: the 16-bit pixel
DT32:   SLL 2,2,2
        ADDU 2,2,1
        SW 7,0(2)
DTSKIP: SLL 9,9,1
        ADDIU 17,17,1
        SLTIU 10,17,5
        BNE 10,0,DTCOL
        NOP
        ADDIU 16,16,1
        SLTIU 10,16,8
        BNE 10,0,DTROW
        NOP
DTNEXT: ADDIU 6,6,1
        BEQ 0,0,DTCHAR
        ADDIU 4,4,8             ; in the delay slot: the next cell
DTEND:  POP 19
        POP 18
        POP 17
        POP 16
        RETF
        NOP
