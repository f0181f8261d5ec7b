; The exception handler: on an exception the program did not ask for (an
; address error, a bad jump, a break, ...) it records the cause, EPC,
; BadVAddr, Status and the registers, prints them as debug text, paints a
; red band over the top of the picture shown, and ends the run: the code of
; the exception at 0x000FFFFC and the word "CRSH" at 0x000FFFF8, beside
; test_exit's "EXIT", where n64run looks.
;
; The boot image installs it before the program starts and the runtime's
; video_init again (for images booted by other boot code): the whole code
; goes to 0x80000400, its first four words (a jump to 0x80000410) to the
; exception vectors 0x80000000, 0x80000080 and 0x80000180. It runs there,
; so it uses branches and fixed addresses only. The record: registers 0 to
; 31 at 0x80000800 (26 and 27 are the handler's own, k0 and k1), then
; Cause, EPC, BadVAddr and Status at 0x80000880. Its text is built at
; 0xA0000900. Interrupts are not expected: the runtime enables none.
        .SUB
        .TAG "exception_handler"
        LUI 26,$8000
        ORI 26,26,$0410
        JR 26
        NOP
; 0x80000410: the handler.
        LUI 26,$A000
        SW 0,$0800(26)
        SW 1,$0804(26)
        SW 2,$0808(26)
        SW 3,$080C(26)
        SW 4,$0810(26)
        SW 5,$0814(26)
        SW 6,$0818(26)
        SW 7,$081C(26)
        SW 8,$0820(26)
        SW 9,$0824(26)
        SW 10,$0828(26)
        SW 11,$082C(26)
        SW 12,$0830(26)
        SW 13,$0834(26)
        SW 14,$0838(26)
        SW 15,$083C(26)
        SW 16,$0840(26)
        SW 17,$0844(26)
        SW 18,$0848(26)
        SW 19,$084C(26)
        SW 20,$0850(26)
        SW 21,$0854(26)
        SW 22,$0858(26)
        SW 23,$085C(26)
        SW 24,$0860(26)
        SW 25,$0864(26)
        SW 26,$0868(26)
        SW 27,$086C(26)
        SW 28,$0870(26)
        SW 29,$0874(26)
        SW 30,$0878(26)
        SW 31,$087C(26)
        MFC0 27,13
        SW 27,$0880(26)         ; Cause
        MFC0 27,14
        SW 27,$0884(26)         ; EPC
        MFC0 27,8
        SW 27,$0888(26)         ; BadVAddr
        MFC0 27,12
        SW 27,$088C(26)         ; Status
; A line of the program's text still open is ended first.
        LUI 16,$A010
        LW 8,$FFF0(16)
        BEQ 8,0,EXTEXT
        NOP
        LUI 9,$B3FF
        LUI 8,$0A00
        SW 8,$20(9)
        ORI 8,0,1
        SW 8,$14(9)
        SW 0,$FFF0(16)
; "crash: cause CCCCCCCC epc EEEEEEEE badvaddr BBBBBBBB", then four lines
; of eight registers each.
EXTEXT: LUI 20,$A000
        ORI 20,20,$0900         ; r20 = where the next byte of text goes
        LUI 4,$6372
        ORI 4,4,$6173           ; "cras"
        BGEZAL 0,EXPUTW
        NOP
        LUI 4,$683A
        ORI 4,4,$2063           ; "h: c"
        BGEZAL 0,EXPUTW
        NOP
        LUI 4,$6175
        ORI 4,4,$7365           ; "ause"
        BGEZAL 0,EXPUTW
        NOP
        ORI 4,0,$20
        BGEZAL 0,EXPUTW
        NOP
        LW 4,$0880(26)
        BGEZAL 0,EXPUTHEX
        NOP
        LUI 4,$2065
        ORI 4,4,$7063           ; " epc"
        BGEZAL 0,EXPUTW
        NOP
        ORI 4,0,$20
        BGEZAL 0,EXPUTW
        NOP
        LW 4,$0884(26)
        BGEZAL 0,EXPUTHEX
        NOP
        LUI 4,$2062
        ORI 4,4,$6164           ; " bad"
        BGEZAL 0,EXPUTW
        NOP
        LUI 4,$7661
        ORI 4,4,$6464           ; "vadd"
        BGEZAL 0,EXPUTW
        NOP
        ORI 4,0,$7220           ; "r "
        BGEZAL 0,EXPUTW
        NOP
        LW 4,$0888(26)
        BGEZAL 0,EXPUTHEX
        NOP
        ORI 4,0,$0A
        BGEZAL 0,EXPUTW
        NOP
        BGEZAL 0,EXSEND
        NOP
        OR 17,0,0               ; r17 = offset of the next register in the record
        LUI 4,$7230
        ORI 4,4,$303A           ; "r00:"
        BGEZAL 0,EXREGS
        NOP
        LUI 4,$7230
        ORI 4,4,$383A           ; "r08:"
        BGEZAL 0,EXREGS
        NOP
        LUI 4,$7231
        ORI 4,4,$363A           ; "r16:"
        BGEZAL 0,EXREGS
        NOP
        LUI 4,$7232
        ORI 4,4,$343A           ; "r24:"
        BGEZAL 0,EXREGS
        NOP
; The red band: 16 lines at the top of the picture the video interface
; shows (none while it shows nothing).
        LUI 8,$A440
        LW 9,0(8)               ; status: pixel size in bits 0 and 1
        ANDI 9,9,3
        SLTIU 10,9,2
        BNE 10,0,EXEND
        NOP
        LW 10,4(8)              ; origin
        LW 11,8(8)              ; line length in pixels
        LUI 12,$A000
        OR 10,10,12
        SLL 11,11,4             ; pixels in 16 lines
        ORI 12,0,2
        BNE 9,12,EXWIDE
        NOP
        LUI 13,$F801
        ORI 13,13,$F801         ; two 16-bit red pixels
        BEQ 0,0,EXFILL
        SRL 11,11,1             ; in the delay slot: words of two pixels
EXWIDE: LUI 13,$FF00
        ORI 13,13,$00FF         ; one 32-bit red pixel
EXFILL: SW 13,0(10)
        ADDIU 11,11,$FFFF
        BNE 11,0,EXFILL
        ADDIU 10,10,4
; The end of the run: the exception's code, then the mark.
EXEND:  LW 8,$0880(26)
        SRL 8,8,2
        ANDI 8,8,$1F
        LUI 9,$A010
        SW 8,$FFFC(9)
        LUI 10,$4352
        ORI 10,10,$5348         ; "CRSH"
        SW 10,$FFF8(9)
EXHALT: BEQ 0,0,EXHALT
        NOP
; EXPUTW: appends the bytes of r4 that are not 0, first byte first.
EXPUTW: ORI 9,0,4
EXPW1:  SRL 8,4,24
        BEQ 8,0,EXPW2
        NOP
        SB 8,0(20)
        ADDIU 20,20,1
EXPW2:  SLL 4,4,8
        ADDIU 9,9,$FFFF
        BNE 9,0,EXPW1
        NOP
        JR 31
        NOP
; EXPUTHEX: appends r4 as 8 upper-case hexadecimal digits.
EXPUTHEX: ORI 9,0,8
EXPH1:  SRL 8,4,28
        SLTIU 10,8,10
        BNE 10,0,EXPH2
        ADDIU 8,8,$30           ; in the delay slot: '0' + digit
        ADDIU 8,8,7             ; 'A' for 10
EXPH2:  SB 8,0(20)
        ADDIU 20,20,1
        SLL 4,4,4
        ADDIU 9,9,$FFFF
        BNE 9,0,EXPH1
        NOP
        JR 31
        NOP
; EXSEND: sends the text built so far as one piece of the IS-Viewer channel.
EXSEND: LUI 8,$A000
        ORI 8,8,$0900
        SUBU 11,20,8            ; r11 = its length
        LUI 9,$B3FF
        OR 10,0,0
EXS1:   ADDU 12,8,10
        LW 13,0(12)
        ADDU 12,9,10
        SW 13,$20(12)
        ADDIU 10,10,4
        SLTU 12,10,11
        BNE 12,0,EXS1
        NOP
        SW 11,$14(9)
        OR 20,8,0
        JR 31
        NOP
; EXREGS: the label in r4, then eight registers from offset r17 on, sent.
EXREGS: OR 19,31,0
        BGEZAL 0,EXPUTW
        NOP
        ORI 18,0,8
EXR1:   ORI 4,0,$20
        BGEZAL 0,EXPUTW
        NOP
        ADDU 8,26,17
        LW 4,$0800(8)
        BGEZAL 0,EXPUTHEX
        NOP
        ADDIU 17,17,4
        ADDIU 18,18,$FFFF
        BNE 18,0,EXR1
        NOP
        ORI 4,0,$0A
        BGEZAL 0,EXPUTW
        NOP
        BGEZAL 0,EXSEND
        NOP
        JR 19
        NOP
        .TAG "exception_handler_end"
