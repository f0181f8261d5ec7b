; Open boot code for emulators. The console starts it from RSP memory at
; 0xA4000040, right behind the cartridge header. It copies 1 MiB of the
; cartridge from offset 0x1000 to the boot address with the PI's DMA and
; jumps there. It reads the boot address from the cartridge itself, not
; from the copy of the header in RSP memory.
;
; A real console needs the console maker's boot code instead: that code
; also sets up RDRAM and the caches and must match the boot chip.

CART    EQU 8           ; 0xB0000000: the cartridge, uncached
ENTRY   EQU 9           ; the boot address
PI      EQU 10          ; 0xA4600000: the PI's registers
MASK    EQU 11          ; 0x1FFFFFFF: virtual to physical
TEMP    EQU 12
STATUS  EQU 13

        LUI CART,$B000
        LW ENTRY,8(CART)        ; header word 8: the boot address
        LUI PI,$A460

        LUI MASK,$1FFF
        ORI MASK,MASK,$FFFF
        AND TEMP,ENTRY,MASK
        SW TEMP,0(PI)           ; PI_DRAM_ADDR: the boot address in RDRAM

        LUI TEMP,$1000
        ORI TEMP,TEMP,$1000
        SW TEMP,4(PI)           ; PI_CART_ADDR: cartridge offset 0x1000

        LUI TEMP,$000F
        ORI TEMP,TEMP,$FFFF
        SW TEMP,12(PI)          ; PI_WR_LEN: 1 MiB less one; starts the copy

WAIT:   LW STATUS,16(PI)        ; PI_STATUS: DMA busy (bit 0), I/O busy (bit 1)
        ANDI STATUS,STATUS,3
        BNE STATUS,0,WAIT
        NOP

        ; The exception handler, which make_boot_image puts at cartridge
        ; offset 0x800: its code to 0x80000400 (written uncached), its first
        ; four words to the exception vectors 0x80000000, 0x80000080 and
        ; 0x80000180, so that a crash is reported from the first
        ; instruction of the program on.
        LUI CART,$B000
        ORI CART,CART,$0800
        LUI TEMP,$A000
        ORI TEMP,TEMP,$0400
        LUI STATUS,$B000
        ORI STATUS,STATUS,$1000 ; the end: cartridge offset 0x1000
COPY:   LW PI,0(CART)
        SW PI,0(TEMP)
        ADDIU CART,CART,4
        BNE CART,STATUS,COPY
        ADDIU TEMP,TEMP,4
        LUI CART,$B000
        LUI TEMP,$A000
        ORI STATUS,0,16         ; the first four words, at each vector
VECTOR: LW PI,$0800(CART)
        SW PI,$0000(TEMP)
        SW PI,$0080(TEMP)
        SW PI,$0180(TEMP)
        ADDIU CART,CART,4
        ADDIU STATUS,STATUS,$FFFC
        BNE STATUS,0,VECTOR
        ADDIU TEMP,TEMP,4

        JR ENTRY
        NOP
