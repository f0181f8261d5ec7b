; The compiled sample's one address of its own: the word it sets when the
; picture is complete. The screen comes from the runtime library.
        XVAR drawn 0x80300000
