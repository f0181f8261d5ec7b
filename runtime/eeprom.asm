; The runtime's save memory: the cartridge's EEPROM, reached through the
; PIF on its fifth channel (after the four controllers), with the same
; 64-byte command block at 0x000FF000 that controller_read uses. A 4 Kbit
; EEPROM holds 64 blocks of 8 bytes, a 16 Kbit one 256.
        .SUB

; eeprom_present(address): stores 1 at address for a 4 Kbit EEPROM, 2 for
; a 16 Kbit one, 0 when the cartridge has none.
PROC eeprom_present
        OR 3,31,0
        BGEZAL 0,EECLEAR        ; r8 = the command block, cleared
        NOP
        LUI 9,$0103
        ORI 9,9,$00FF
        SW 9,4(8)               ; channel 5: send 1 byte, receive 3, command 0 (info)
        LUI 9,$FFFF
        ORI 9,9,$FE00
        SW 9,8(8)               ; room for the answer, then the end of the commands
        BGEZAL 0,EEPIF
        NOP
        OR 31,3,0
        OR 2,0,0
        LBU 9,5(8)              ; the receive count, with the error bits
        ANDI 9,9,$00C0
        BNE 9,0,EPSTORE         ; no EEPROM answered
        NOP
        LBU 9,8(8)              ; the type's low byte: 0x80 (4 Kbit) or 0xC0 (16 Kbit)
        ANDI 9,9,$00C0
        XORI 10,9,$0080
        BEQ 10,0,EPSTORE
        ORI 2,0,1               ; in the delay slot: 4 Kbit
        XORI 10,9,$00C0
        BEQ 10,0,EPSTORE
        ORI 2,0,2               ; in the delay slot: 16 Kbit
        OR 2,0,0
EPSTORE: SW 2,0(4)
        RETF
        NOP

; eeprom_read(block, address): stores the 8 bytes of the block at address
; (a multiple of 4) as two words, the block's first byte the first word's
; top byte; 0xFF bytes when no EEPROM answers.
PROC eeprom_read
        OR 3,31,0
        BGEZAL 0,EECLEAR
        NOP
        ANDI 4,4,$00FF
        LUI 9,$0208
        ORI 9,9,$0400
        OR 9,9,4
        SW 9,4(8)               ; send 2 bytes, receive 8, command 4 (read), the block
        ADDIU 9,0,$FFFF
        SW 9,8(8)               ; room for the 8 bytes
        SW 9,12(8)
        LUI 9,$FE00
        SW 9,16(8)              ; the end of the commands
        BGEZAL 0,EEPIF
        NOP
        OR 31,3,0
        LBU 9,5(8)              ; the receive count, with the error bits
        ANDI 9,9,$00C0
        BNE 9,0,ERNONE          ; no EEPROM answered
        ADDIU 2,0,$FFFF         ; in the delay slot: 0xFF bytes
        LW 9,8(8)
        SW 9,0(5)
        LW 9,12(8)
        SW 9,4(5)
        RETF
        NOP
ERNONE: SW 2,0(5)
        SW 2,4(5)
        RETF
        NOP

; eeprom_write(block, address): writes the 8 bytes at address (a multiple
; of 4) into the block, then waits 15 ms (703,125 ticks), the time an
; EEPROM takes to store them before it answers again.
PROC eeprom_write
        OR 3,31,0
        BGEZAL 0,EECLEAR
        NOP
        ANDI 4,4,$00FF
        LUI 9,$0A01
        ORI 9,9,$0500
        OR 9,9,4
        SW 9,4(8)               ; send 10 bytes, receive 1, command 5 (write), the block
        LW 9,0(5)
        SW 9,8(8)               ; the 8 bytes
        LW 9,4(5)
        SW 9,12(8)
        LUI 9,$FFFE
        SW 9,16(8)              ; room for the status byte, then the end
        BGEZAL 0,EEPIF
        NOP
        OR 31,3,0
        MFC0 9,9                ; the count register: the wait's start
        LUI 2,$000A
        ORI 2,2,$BA95           ; 703,125 ticks
EWWAIT: MFC0 10,9
        SUBU 10,10,9
        SLTU 10,10,2
        BNE 10,0,EWWAIT
        NOP
        RETF
        NOP

; Clears the command block and sets r8 to it (uncached); the four
; controller channels are skipped (a zero byte each). Called by BGEZAL,
; returns through r31; changes r8 and r9 only.
EECLEAR: LUI 8,$A010
        ADDIU 8,8,$F000
        ADDIU 9,8,60
EEZERO: SW 0,0(9)
        BNE 9,8,EEZERO
        ADDIU 9,9,$FFFC         ; in the delay slot: the word before
        ORI 9,0,1
        JR 31
        SW 9,60(8)              ; in the delay slot: the PIF runs the commands

; Runs the command block through controller.asm's exchange with the PIF,
; which returns behind the BGEZAL that came here. Changes r2, r9 and r10.
EEPIF:  MOVEA 9,pif_exchange
        JR 9
        NOP
