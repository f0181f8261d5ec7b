; The exception handler: on an exception the program did not ask for (an
; address error, a bad jump, a break, ...) it records the cause, EPC,
; BadVAddr, Status and the registers, prints them as debug text, paints a
; red band over the top of the picture shown with the cause and EPC on it
; (when the runtime's drawing is there), and ends the run: the code of
; the exception at 0x000FFFFC and the word "CRSH" at 0x000FFFF8, beside
; test_exit's "EXIT", where n64run looks.
;
; The boot image installs it before the program starts and the runtime's
; video_init again (for images booted by other boot code): the whole code
; goes to 0x80000400, its first four words (a jump to 0x80000410) to the
; exception vectors 0x80000000, 0x80000080 and 0x80000180. It runs there,
; so it uses branches and fixed addresses only, and its code must stay below
; 0x80000A00. The record: registers 0 to 31 at 0x80000A00 (26 and 27 are the
; handler's own, k0 and k1), then Cause, EPC, BadVAddr and Status at
; 0x80000A80. Its text is built at 0xA0000B00; 0x80000BF0 holds the drawing
; hook (0: none); its stack for the hook is 0x80000C00 to 0x80000DFF.
; Interrupts are not expected: the runtime enables none.
        .SUB
        .TAG "exception_handler"
        LUI 26,$8000
        ORI 26,26,$0410
        JR 26
        NOP
; 0x80000410: the handler.
        LUI 26,$A000
        SW 0,$0A00(26)
        SW 1,$0A04(26)
        SW 2,$0A08(26)
        SW 3,$0A0C(26)
        SW 4,$0A10(26)
        SW 5,$0A14(26)
        SW 6,$0A18(26)
        SW 7,$0A1C(26)
        SW 8,$0A20(26)
        SW 9,$0A24(26)
        SW 10,$0A28(26)
        SW 11,$0A2C(26)
        SW 12,$0A30(26)
        SW 13,$0A34(26)
        SW 14,$0A38(26)
        SW 15,$0A3C(26)
        SW 16,$0A40(26)
        SW 17,$0A44(26)
        SW 18,$0A48(26)
        SW 19,$0A4C(26)
        SW 20,$0A50(26)
        SW 21,$0A54(26)
        SW 22,$0A58(26)
        SW 23,$0A5C(26)
        SW 24,$0A60(26)
        SW 25,$0A64(26)
        SW 26,$0A68(26)
        SW 27,$0A6C(26)
        SW 28,$0A70(26)
        SW 29,$0A74(26)
        SW 30,$0A78(26)
        SW 31,$0A7C(26)
        MFC0 27,13
        SW 27,$0A80(26)         ; Cause
        MFC0 27,14
        SW 27,$0A84(26)         ; EPC
        MFC0 27,8
        SW 27,$0A88(26)         ; BadVAddr
        MFC0 27,12
        SW 27,$0A8C(26)         ; Status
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
        ORI 20,20,$0B00         ; r20 = where the next byte of text goes
        BGEZAL 0,EXHEAD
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
        LW 4,$0A88(26)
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
; The report in text over the band, "crash: cause CCCCCCCC epc EEEEEEEE",
; through the runtime's drawing hook at 0x80000BF0 when exception_install
; has set it (the boot image leaves it 0), on a stack of its own.
        LUI 8,$A000
        LW 25,$0BF0(8)
        BEQ 25,0,EXEND
        NOP
        BGEZAL 0,EXHEAD
        NOP
        SB 0,0(20)              ; the text's end
        LUI 29,$8000
        ORI 29,29,$0E00         ; the stack: 0x80000C00 to 0x80000DFF
        ORI 4,0,8               ; x
        ORI 5,0,4               ; y
        LUI 6,$A000
        ORI 6,6,$0B00           ; the text
        BGEZAL 0,EXHOOK
        ADDIU 7,0,$FFFF         ; in the delay slot: white
; The end of the run: the exception's code, then the mark.
EXEND:  LW 8,$0A80(26)
        SRL 8,8,2
        ANDI 8,8,$1F
        LUI 9,$A010
        SW 8,$FFFC(9)
        LUI 10,$4352
        ORI 10,10,$5348         ; "CRSH"
        SW 10,$FFF8(9)
EXHALT: BEQ 0,0,EXHALT
        NOP
; EXHOOK: calls the hook in r25 (it returns behind the BGEZAL that came here).
EXHOOK: JR 25
        NOP
; EXHEAD: appends "crash: cause CCCCCCCC epc EEEEEEEE", which both the
; debug text and the band begin with.
EXHEAD: OR 21,31,0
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
        LW 4,$0A80(26)
        BGEZAL 0,EXPUTHEX
        NOP
        LUI 4,$2065
        ORI 4,4,$7063           ; " epc"
        BGEZAL 0,EXPUTW
        NOP
        ORI 4,0,$20
        BGEZAL 0,EXPUTW
        NOP
        LW 4,$0A84(26)
        BGEZAL 0,EXPUTHEX
        NOP
        JR 21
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
        ORI 8,8,$0B00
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
        LW 4,$0A00(8)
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
