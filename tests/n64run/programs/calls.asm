; The clock, EEPROM and sound procedures called from assembly: record[0]
; and [1] are ticks around wait_ticks(4687500); record[2] eeprom_present;
; 0x11223344 0x55667788 written to EEPROM block 5 and read back into
; record[3..4]; after audio_init(22050), 200 samples of tone(441 Hz, volume
; 1000) played, record[5] audio_free's answer before, record[6]
; audio_play's; done 20 frames later.
        XVAR done 0x80300004
        XVAR sound 0x80400000
        .MAIN

PROC main
        CALL video_init
        OR 4,0,0
        LUI 16,$8030
        ORI 16,16,$0100         ; r16 = record[0]; the procedures keep it
        CALL ticks
        OR 4,16,0
        LUI 4,$0047
        CALL wait_ticks
        ORI 4,4,$868C           ; in the delay slot: 4687500 = 0x47868C
        CALL ticks
        ADDIU 4,16,4
        CALL eeprom_present
        ADDIU 4,16,8
        LUI 8,$1122
        ORI 8,8,$3344
        SW 8,40(16)             ; record[10..11]: the block to write
        LUI 8,$5566
        ORI 8,8,$7788
        SW 8,44(16)
        ORI 4,0,5
        CALL eeprom_write
        ADDIU 5,16,40
        ORI 4,0,5
        CALL eeprom_read
        ADDIU 5,16,12
        CALL audio_init
        ORI 4,0,22050
        MOVEA 4,sound
        ORI 5,0,800
        ORI 6,0,441
        CALL tone
        ORI 7,0,1000
        CALL audio_free
        ADDIU 4,16,20
        MOVEA 4,sound
        ORI 5,0,800
        CALL audio_play
        ADDIU 6,16,24
        ORI 17,0,20             ; 20 frames for the sound to play
REST:   CALL wait_vblank
        NOP
        ADDIU 17,17,$FFFF
        BNE 17,0,REST
        NOP
        ORI 8,0,1
        MOVE done,8
STOP:   BEQ 0,0,STOP
        NOP
