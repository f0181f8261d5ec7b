; CATCH's sounds: two sample buffers at fixed, 8-byte aligned addresses in
; the free expansion memory (the C-like language does not align its
; storage), filled once by sounds_init and queued by sound.
        DW sound_queued                 ; 1 when the last sound was queued

        .SUB
        XVAR catch_sound 0x80400000     ; 2000 samples of 880 Hz
        XVAR miss_sound 0x80410000      ; 6000 samples of 220 Hz

; sounds_init(): the sample rate and both sounds.
PROC sounds_init
        ADDIU 29,29,$FFE8
        SW 31,20(29)
        CALL audio_init
        ORI 4,0,22050
        MOVEA 4,catch_sound
        ORI 5,0,8000
        ORI 6,0,880
        CALL tone
        ORI 7,0,6000
        MOVEA 4,miss_sound
        ORI 5,0,24000
        ORI 6,0,220
        CALL tone
        ORI 7,0,6000
        LW 31,20(29)
        ADDIU 29,29,24
        RETF
        NOP

; sound(kind): queues the catch sound (kind 0) or the miss sound (any
; other); when the audio interface is full the sound is left out.
PROC sound
        ADDIU 29,29,$FFE8
        SW 31,20(29)
        MOVEA 6,sound_queued
        BNE 4,0,SOMISS
        NOP
        MOVEA 4,catch_sound
        BEQ 0,0,SOPLAY
        ORI 5,0,8000
SOMISS: MOVEA 4,miss_sound
        ORI 5,0,24000
SOPLAY: CALL audio_play
        NOP
        LW 31,20(29)
        ADDIU 29,29,24
        RETF
        NOP
