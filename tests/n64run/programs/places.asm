; Fixed addresses the test programs leave their results at, and two
; helpers for the register test.
        XVAR count 0x80300000   ; frames seen
        XVAR done 0x80300004    ; 1 once the program is done
        XVAR record 0x80300100  ; words the program records
        XVAR sound 0x80400000   ; sample buffers, 8-byte aligned
        XVAR vi_origin 0xA4400004 ; the video interface's origin register

; mark(): sets register 16 to 0x5EED0016 (the caller, main, never uses it).
PROC mark
        LUI 16,$5EED
        RETF
        ORI 16,16,$0016

; snap(i): records registers 16 and 29 at record[2i] and record[2i + 1].
PROC snap
        SLL 4,4,3
        LUI 8,$8030
        ADDU 8,8,4
        SW 16,$0100(8)
        RETF
        SW 29,$0104(8)
