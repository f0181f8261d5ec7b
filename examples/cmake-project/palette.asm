; The addresses the stripes program uses, and its colours: palette.bin holds
; eight big-endian words, each two pixels of 5 bits of red, green and blue
; and one opaque bit.
        XVAR vi 0xA4400000
        XVAR frame 0xA0100000   ; the frame buffer, uncached
        XVAR drawn 0x80300000
        .TAG "palette"
        .FILE "palette.bin"
