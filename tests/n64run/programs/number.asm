; number.c's picture drawn from assembly: one call of draw_number a row,
; through ROW, which puts the color (argument 5) on the stack.
        XVAR done 0x80300004
        .MAIN

PROC main
        ADDIU 29,29,$FFE8       ; a frame with room for argument 5
        CALL video_init
        OR 4,0,0
        ORI 4,0,$0008
        ORI 5,0,$0008
        ORI 6,0,$0000
        ORI 7,0,$000A
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$0014
        LUI 6,$4996
        ORI 6,6,$02D2
        ORI 7,0,$000A
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$0020
        ADDIU 6,0,$FFFF
        ORI 7,0,$000A
        BGEZAL 0,ROW
        ORI 8,0,$F801           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$002C
        ORI 6,0,$BEEF
        ORI 7,0,$0010
        BGEZAL 0,ROW
        ORI 8,0,$07C1           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$0038
        LUI 6,$DEAD
        ORI 6,6,$BEEF
        ORI 7,0,$0010
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$0044
        ORI 6,0,$0005
        ORI 7,0,$0002
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$0050
        ORI 6,0,$00FF
        ORI 7,0,$0001
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$0008
        ORI 5,0,$005C
        ORI 6,0,$00FF
        ORI 7,0,$0011
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ADDIU 4,0,$FFF4
        ORI 5,0,$0068
        ORI 6,0,$3039
        ORI 7,0,$000A
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 4,0,$012C
        ORI 5,0,$0074
        LUI 6,$0001
        ORI 6,6,$869F
        ORI 7,0,$000A
        BGEZAL 0,ROW
        ORI 8,0,$FFFF           ; in the delay slot: color
        ORI 8,0,1
        MOVE done,8
STOP:   BEQ 0,0,STOP
        NOP

; Calls draw_number with the color in r8; draw_number keeps r16.
ROW:    OR 16,31,0
        CALL draw_number
        SW 8,16(29)             ; in the delay slot: color
        JR 16
        NOP
