; Reads the first 8 bytes of the cartridge's SRAM (0x08000000) into
; record[0..1] by PI DMA, then writes 0x01020304 0x05060708 there from
; record[2..3] and sets done.
        XVAR done 0x80300004
        .MAIN

PROC main
        LUI 8,$A030
        LUI 9,$0102
        ORI 9,9,$0304
        SW 9,$0108(8)
        LUI 9,$0506
        ORI 9,9,$0708
        SW 9,$010C(8)
        LUI 10,$A460            ; the peripheral interface
        BGEZAL 0,PIIDLE
        NOP
        LUI 9,$0030
        ORI 9,9,$0100
        SW 9,0(10)              ; RDRAM: record[0]
        LUI 9,$0800
        SW 9,4(10)              ; cartridge: SRAM
        ORI 9,0,7
        SW 9,12(10)             ; 8 bytes from the cartridge
        BGEZAL 0,PIIDLE
        NOP
        LUI 9,$0030
        ORI 9,9,$0108
        SW 9,0(10)              ; RDRAM: record[2]
        LUI 9,$0800
        SW 9,4(10)
        ORI 9,0,7
        SW 9,8(10)              ; 8 bytes to the cartridge
        BGEZAL 0,PIIDLE
        NOP
        ORI 9,0,1
        MOVE done,9
STOP:   BEQ 0,0,STOP
        NOP

; Waits while a PI transfer runs.
PIIDLE: LW 9,16(10)
        ANDI 9,9,3
        BNE 9,0,PIIDLE
        NOP
        JR 31
        NOP
