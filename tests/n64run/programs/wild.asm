; Writes over memory a program should leave alone: every word of RDRAM
; below the program (0xA0000000 to 0xA01FFFFC), then every word of the
; device registers (0xA4000000 to 0xA47FFFFC), each word its own address.
PROC wild_rdram
        LUI 8,$A000
        LUI 9,$A020
WRAM:   SW 8,0(8)
        ADDIU 8,8,4
        BNE 8,9,WRAM
        NOP
        RETF
        NOP

PROC wild_devices
        LUI 8,$A400
        LUI 9,$A480
WDEV:   SW 8,0(8)
        ADDIU 8,8,4
        BNE 8,9,WDEV
        NOP
        RETF
        NOP
