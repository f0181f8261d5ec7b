; The runtime's clock: the processor's count register (coprocessor 0,
; register 9) rises at half the CPU clock, 46,875,000 times a second on a
; console, and wraps every 91.6 seconds.
        .SUB

; ticks(address): stores the count register at address.
PROC ticks
        MFC0 8,9
        SW 8,0(4)
        RETF
        NOP

; wait_ticks(n): returns once the count register has risen by n (taken as
; unsigned; across its wrap too).
PROC wait_ticks
        MFC0 8,9                ; r8 = the start
WTWAIT: MFC0 9,9
        SUBU 9,9,8
        SLTU 9,9,4
        BNE 9,0,WTWAIT
        NOP
        RETF
        NOP
