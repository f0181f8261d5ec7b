; The runtime's controller: controller_read asks the PIF for controller 1's
; state, as a console does, through a 64-byte command block in RDRAM at
; 0x000FF000 (the runtime's area, 0x000FF000 to 0x000FFFFF);
; controller_pressed and controller_stick read it through controller_read.
        DW controller_last      ; the buttons controller_pressed saw last (upper half)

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
        OR 3,31,0
        BGEZAL 0,CRXCHG
        NOP
        OR 31,3,0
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

; Sends the command block at 0x000FF000 to the PIF and reads the answers
; back into it; eeprom.asm's procedures use it too (through the variable
; of its address). Called by BGEZAL, returns through r31; changes r2, r9
; and r10.
        .TAG "pif_exchange"
CRXCHG: LUI 10,$A480          ; the serial interface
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
        JR 31
        NOP

; controller_pressed(address): stores the buttons that went down since the
; previous call (held now, not held then) at address, in controller_read's
; upper half; the lower half is 0. Before its first call no button counts
; as held. No controller: 0, and every button counts as released.
PROC controller_pressed
        ADDIU 29,29,$FFE8       ; 24 bytes: the state at 16, ra at 20
        SW 31,20(29)
        SW 4,24(29)             ; the address, in the caller's room for it
        CALL controller_read
        ADDIU 4,29,16           ; in the delay slot: read into the frame
        LW 3,24(29)
        LW 8,16(29)
        LUI 9,$FFFF
        AND 10,8,9              ; r10 = the buttons held now
        ADDIU 2,0,$FFFF
        BNE 8,2,CPSOME
        NOP
        OR 10,0,0               ; no controller: none held
CPSOME: MOVE 8,controller_last
        NOR 8,8,0
        AND 8,8,10              ; held now and not then
        AND 8,8,9
        SW 8,0(3)
        MOVE controller_last,10
        LW 31,20(29)
        ADDIU 29,29,24
        RETF
        NOP

; controller_stick(x_address, y_address): stores the stick's x and y, each
; as a signed word (-128 to 127; right and up are positive); 0 and 0 when
; no controller answers.
PROC controller_stick
        ADDIU 29,29,$FFE8
        SW 31,20(29)
        SW 4,24(29)             ; both addresses, in the caller's room for them
        SW 5,28(29)
        CALL controller_read
        ADDIU 4,29,16
        LW 3,24(29)
        LW 5,28(29)
        LW 8,16(29)
        ADDIU 2,0,$FFFF
        BNE 8,2,CSSOME
        NOP
        OR 8,0,0
CSSOME: SLL 9,8,16
        SRA 9,9,24              ; bits 15 to 8, signed
        SW 9,0(3)
        SLL 9,8,24
        SRA 9,9,24              ; bits 7 to 0, signed
        SW 9,0(5)
        LW 31,20(29)
        ADDIU 29,29,24
        RETF
        NOP
