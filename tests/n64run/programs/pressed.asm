; pressed.c from assembly: controller_pressed once a frame, 48 frames, at
; record[0..47], then the stick at record[48] and record[49].
        XVAR done 0x80300004
        .MAIN

PROC main
        CALL video_init
        OR 4,0,0
        LUI 16,$8030
        ORI 16,16,$0100         ; r16 = record[0]; the procedures keep it
FRAME:  CALL wait_vblank
        NOP
        CALL controller_pressed
        OR 4,16,0               ; in the delay slot: &record[i]
        ADDIU 16,16,4
        LUI 8,$8030
        ORI 8,8,$01C0           ; record[48]
        BNE 16,8,FRAME
        NOP
        OR 4,16,0
        CALL controller_stick
        ADDIU 5,16,4
        ORI 8,0,1
        MOVE done,8
STOP:   BEQ 0,0,STOP
        NOP
