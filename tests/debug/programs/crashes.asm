; Ways for a program to crash, for the crash report tests.
        .SUB
        XVAR unmapped 0x10000000
PROC jump_to
        JR 4                    ; jump_to(address): jumps there
        NOP
PROC stop_here
        ORI 0,0,$CC00000D       ; BREAK (ORI's immediate runs into the opcode)
        RETF
        NOP
PROC trap_here
        ORI 0,0,$CC000034       ; TEQ 0,0: a trap, always taken
        RETF
        NOP
