; exception_install(): puts the exception handler (exception.asm) in place:
; its code at 0x80000400, its first four words at the exception vectors
; 0x80000000, 0x80000080 and 0x80000180. video_init calls it, so every
; program on the runtime has it whatever boot code started it. Written
; uncached, then the instruction cache lines of the vectors and the
; handler are invalidated. It also gives the handler a way to draw its
; report: the address of exception_draw_hook at 0x80000BF0.
        .SUB
PROC exception_install
        MOVEA 8,exception_handler
        MOVEA 9,exception_handler_end
        LUI 10,$A000
        ORI 10,10,$0400
EIWORD: LW 2,0(8)
        SW 2,0(10)
        ADDIU 8,8,4
        BNE 8,9,EIWORD
        ADDIU 10,10,4
        MOVEA 8,exception_handler
        LUI 10,$A000
        ORI 9,0,16              ; the first four words, at each vector
EIVECTOR: LW 2,0(8)
        SW 2,$0000(10)
        SW 2,$0080(10)
        SW 2,$0180(10)
        ADDIU 8,8,4
        ADDIU 9,9,$FFFC
        BNE 9,0,EIVECTOR
        ADDIU 10,10,4
        MOVEA 8,exception_draw_hook
        LUI 10,$A000
        SW 8,$0BF0(10)          ; the handler draws its report through it
        LUI 8,$8000
        ORI 9,8,$0C00
EICACHE: CACHE $10,0(8)         ; hit invalidate, instruction cache
        ADDIU 8,8,32
        BNE 8,9,EICACHE
        NOP
        RETF
        NOP

; The handler's drawing hook: draw_text(x, y, text, color) into the picture
; the video interface shows (with double buffering not always draw_buffer).
        .TAG "exception_draw_hook"
        ADDIU 29,29,$FFD8
        SW 31,36(29)
        LUI 8,$A440
        LW 8,4(8)               ; the origin shown
        LUI 9,$A000
        OR 8,8,9
        MOVE draw_buffer,8
        CALL draw_text
        NOP
        LW 31,36(29)
        ADDIU 29,29,40
        RETF
        NOP
