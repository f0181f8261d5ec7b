; The runtime's controller: controller_read asks the PIF for controller 1's
; state, as a console does, through a 64-byte command block in RDRAM at
; 0x000FF000 (the runtime's area, 0x000FF000 to 0x000FFFFF).
        .SUB

; controller_read(address): stores one word at address: the buttons in the
; upper half (A 0x80000000 ... CRIGHT 0x00010000), stick x and y in the low
; two bytes; 0xFFFFFFFF when no controller answers.
PROC controller_read
        LUI 8,$A010
        ADDIU 8,8,$F000         ; r8 = the command block, 0xA00FF000 (uncached)
        LUI 9,$FF01
        ORI 9,9,$0401
        SW 9,0(8)               ; channel 1: send 1 byte, receive 4, command 1 (state)
        ADDIU 9,0,$FFFF
        SW 9,4(8)               ; room for the answer
        LUI 9,$FE00
        SW 9,8(8)               ; end of the commands
        SW 0,12(8)
        SW 0,16(8)
        SW 0,20(8)
        SW 0,24(8)
        SW 0,28(8)
        SW 0,32(8)
        SW 0,36(8)
        SW 0,40(8)
        SW 0,44(8)
        SW 0,48(8)
        SW 0,52(8)
        SW 0,56(8)
        ORI 9,0,1
        SW 9,60(8)              ; the PIF runs the commands
        LUI 10,$A480            ; the serial interface
CRIDLE: LW 9,24(10)
        ANDI 9,9,3
        BNE 9,0,CRIDLE          ; wait while it is busy
        NOP
        SW 0,24(10)             ; clear an interrupt still pending
        LUI 9,$1FC0
        ORI 9,9,$07C0           ; r9 = PIF RAM
        LUI 2,$000F
        ORI 2,2,$F000
        SW 2,0(10)              ; RDRAM address of the block
        SW 9,16(10)             ; copy it to the PIF
CRSENT: LW 2,24(10)
        ANDI 2,2,$1000
        BEQ 2,0,CRSENT          ; until the transfer's interrupt
        NOP
        SW 0,24(10)
        LUI 2,$000F
        ORI 2,2,$F000
        SW 2,0(10)
        SW 9,4(10)              ; copy the answers back
CRBACK: LW 2,24(10)
        ANDI 2,2,$1000
        BEQ 2,0,CRBACK
        NOP
        SW 0,24(10)
        LBU 2,2(8)              ; the receive count, with the error bits
        ANDI 2,2,$00C0
        BNE 2,0,CRNONE
        NOP
        LW 2,4(8)
        SW 2,0(4)
        RETF
        NOP
CRNONE: ADDIU 2,0,$FFFF
        SW 2,0(4)
        RETF
        NOP
