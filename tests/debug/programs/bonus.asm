; add_bonus(n): score = score + n.
        .SUB
PROC add_bonus
        MOVE 8,score
        ADDU 8,8,4
        MOVE score,8
        RETF
        NOP
