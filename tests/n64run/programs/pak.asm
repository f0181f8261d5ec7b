; Reads the Controller Pak's 32 bytes at 0x7F00 into record[0..7] (joybus
; command 2 on controller 1's channel), then writes bytes 0 to 31 there
; (command 3) and sets done.
        XVAR done 0x80300004
        .MAIN

PROC main
        LUI 8,$A010
        ADDIU 8,8,$F000         ; r8 = the command block, 0xA00FF000
        BGEZAL 0,CLEAR
        NOP
        LUI 9,$0321
        ORI 9,9,$027F
        SW 9,0(8)               ; send 3 bytes, receive 33, command 2 (read), address 0x7F00
        ORI 9,0,$0000
        SB 9,4(8)               ; the address's low byte (its check bits left 0)
        ORI 9,0,$FE
        SB 9,38(8)              ; behind the 33 bytes: the end of the commands
        BGEZAL 0,EXCHANGE
        NOP
        LUI 10,$A030            ; record: the 32 bytes from byte 5
        ADDIU 3,8,5
        ADDIU 4,10,$0100
        ADDIU 5,10,$0120
COPY:   LBU 9,0(3)
        SB 9,0(4)
        ADDIU 3,3,1
        ADDIU 4,4,1
        BNE 4,5,COPY
        NOP
        BGEZAL 0,CLEAR
        NOP
        LUI 9,$2301
        ORI 9,9,$037F
        SW 9,0(8)               ; send 35 bytes, receive 1, command 3 (write), address 0x7F00
        SB 0,4(8)
        OR 9,0,0
        ADDIU 3,8,5
FILL:   SB 9,0(3)               ; the bytes 0 to 31
        ADDIU 9,9,1
        SLTIU 2,9,32
        BNE 2,0,FILL
        ADDIU 3,3,1
        ORI 9,0,$FE
        SB 9,38(8)              ; behind the CRC byte at 37
        BGEZAL 0,EXCHANGE
        NOP
        ORI 9,0,1
        MOVE done,9
STOP:   BEQ 0,0,STOP
        NOP

; Clears the 64-byte block at r8, with the PIF's run bit set.
CLEAR:  ADDIU 9,8,60
ZERO:   SW 0,0(9)
        BNE 9,8,ZERO
        ADDIU 9,9,$FFFC
        ORI 9,0,1
        JR 31
        SW 9,60(8)

; Sends the block to the PIF and reads the answers back.
EXCHANGE: LUI 10,$A480
IDLE:   LW 9,24(10)
        ANDI 9,9,3
        BNE 9,0,IDLE
        NOP
        LUI 2,$000F
        ORI 2,2,$F000
        SW 2,0(10)
        LUI 9,$1FC0
        ORI 9,9,$07C0
        SW 9,16(10)
SENT:   LW 2,24(10)
        ANDI 2,2,$1000
        BEQ 2,0,SENT
        NOP
        SW 0,24(10)
        LUI 2,$000F
        ORI 2,2,$F000
        SW 2,0(10)
        SW 9,4(10)
BACK:   LW 2,24(10)
        ANDI 2,2,$1000
        BEQ 2,0,BACK
        NOP
        SW 0,24(10)
        JR 31
        NOP
