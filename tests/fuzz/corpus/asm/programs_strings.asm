; A SUB object: a tagged string, string statistics, and calls through a
; procedure named by its absolute address.
        .TAG "GREETING"
        .STRING "HELLO, N64"
        XPROC triple_at 0x80200080

; a0 = a string; v0 = its length, v1 = the sum of its bytes
PROC string_stats
        OR 2,0,0
        OR 3,0,0
SLOOP:  LBU 8,0(4)
        BEQ 8,0,SDONE           ; forward, at the NUL
        NOP
        ADDU 3,3,8
        ADDIU 2,2,1
        BEQ 0,0,SLOOP           ; backward
        ADDIU 4,4,1             ; in the delay slot: the next byte
SDONE:  RETF
        NOP

; v0 = 9 * a0, through triple at its absolute address
PROC triple_twice
        PUSH 31
        CALL triple_at
        NOP
        OR 4,2,0
        CALL triple_at
        NOP
        POP 31
        RETF
        NOP
