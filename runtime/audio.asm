; The runtime's sound: the audio interface (0xA4500000) plays buffers of
; 16-bit stereo samples from RDRAM by DMA, one word a sample (left channel
; in the upper half), at the video clock divided by DACRATE + 1. It holds
; two buffers: the one playing and one queued behind it.
        DW audio_rate           ; the rate audio_init set, in Hz

        .SUB

; audio_init(rate): the sample rate in Hz; the interface takes the NTSC
; video clock (48,681,812 Hz) divided by a whole number from 1 to 16384,
; the one nearest to clock / rate, so 22050 gives 22047 Hz (divider 2208).
; A rate of 0, or one below 2972 Hz, gives the lowest rate, 2971 Hz.
PROC audio_init
        LUI 8,$02E6
        ORI 8,8,$D354           ; r8 = the clock
        ORI 9,0,$4000           ; r9 = the divider for a rate of 0
        BEQ 4,0,AILIMIT
        NOP
        SRL 10,4,1
        ADDU 10,8,10            ; rounded to the nearest divider
        DIVU 10,4
        MFLO 9
AILIMIT: SLTIU 10,9,$4001
        BNE 10,0,AILOW
        NOP
        ORI 9,0,$4000           ; at most 16384
AILOW:  BNE 9,0,AISET
        NOP
        ORI 9,0,1               ; at least 1
AISET:  DIVU 8,9
        MFLO 10
        MOVE audio_rate,10
        ADDIU 9,9,$FFFF
        LUI 8,$A450
        SW 9,16(8)              ; DACRATE
        ORI 9,0,15
        SW 9,20(8)              ; BITRATE: 16-bit samples
        ORI 9,0,1
        SW 9,8(8)               ; CONTROL: DMA on
        RETF
        NOP

; audio_free(address): stores 1 at address when another buffer can be
; queued (the interface's FIFO is not full), else 0.
PROC audio_free
        LUI 8,$A450
        LW 9,12(8)              ; STATUS: bit 31 = full
        SRL 9,9,31
        XORI 9,9,1
        SW 9,0(4)
        RETF
        NOP

; audio_play(buffer, bytes, address): queues bytes of samples from buffer
; (both multiples of 8; at most 262,136 bytes, more are cut there) and
; stores 1 at address, or stores 0 and queues nothing when the FIFO is full
; or bytes is below 8. The buffer's cache lines are written back first, so
; samples written through the cached segment reach RDRAM.
PROC audio_play
        LUI 8,$0003
        ORI 8,8,$FFF8           ; r8 = 0x3FFF8, the most one buffer can be
        SLTU 9,8,5
        BEQ 9,0,APUNITS
        NOP
        OR 5,8,0                ; more is cut there
APUNITS: AND 5,5,8              ; whole 8-byte units
        BEQ 5,0,APNONE
        LUI 8,$A450             ; in the delay slot: the interface
        LW 9,12(8)
        SRL 9,9,31
        BNE 9,0,APNONE          ; full
        NOP
        ADDIU 9,0,$FFF0
        AND 9,4,9               ; r9 = the first 16-byte cache line
        ADDU 10,4,5             ; r10 = behind the buffer
APLINE: CACHE $19,0(9)          ; write back the data cache line
        ADDIU 9,9,16
        SLTU 2,9,10
        BNE 2,0,APLINE
        NOP
        LUI 9,$1FFF
        ORI 9,9,$FFFF
        AND 9,4,9
        SW 9,0(8)               ; DRAM_ADDR: the buffer, physical
        SW 5,4(8)               ; LEN: starts the DMA or queues it
        ORI 9,0,1
        SW 9,0(6)
        RETF
        NOP
APNONE: SW 0,0(6)
        RETF
        NOP

; tone(buffer, bytes, frequency, volume): fills bytes of buffer (whole
; words; 1 to 3 bytes left over stay as they are) with a square wave of
; frequency Hz at the rate audio_init set: half a period of +volume, half
; of -volume, on both channels, starting with the high half at the
; buffer's first sample. A half period is
; rate / (2 * frequency) samples, at least 1; frequency 0 fills silence.
; volume is a sample value, 0 to 32767.
PROC tone
        ADDIU 8,0,$FFFC
        AND 5,5,8               ; whole words: none is written past bytes
        ADDU 5,4,5              ; r5 = behind the buffer
        BEQ 6,0,TOSILENT
        NOP
        MOVE 8,audio_rate
        SRL 8,8,1               ; (rate / 2) / frequency: 2 * frequency may not fit a word
        DIVU 8,6
        MFLO 6                  ; r6 = samples a half period
        BNE 6,0,TOSTART
        NOP
        ORI 6,0,1
TOSTART: ANDI 7,7,$FFFF        ; volume, 16 bits
        SUBU 9,0,7
        ANDI 9,9,$FFFF          ; -volume, 16 bits
        SLL 8,7,16
        OR 7,8,7                ; r7 = +volume on both channels
        SLL 8,9,16
        OR 9,8,9                ; r9 = -volume on both channels
        OR 10,6,0               ; r10 = samples left in this half
TOWORD: SLTU 2,4,5
        BEQ 2,0,TODONE
        NOP
        SW 7,0(4)
        ADDIU 4,4,4
        ADDIU 10,10,$FFFF
        BNE 10,0,TOWORD
        NOP
        OR 2,7,0                ; the other half: swap the two words
        OR 7,9,0
        OR 9,2,0
        BEQ 0,0,TOWORD
        OR 10,6,0
TOSILENT: SLTU 2,4,5
        BEQ 2,0,TODONE
        NOP
        SW 0,0(4)
        BEQ 0,0,TOSILENT
        ADDIU 4,4,4
TODONE: RETF
        NOP
