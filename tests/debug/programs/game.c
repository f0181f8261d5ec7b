// The program the debugger tests drive: a score the assembly helper adds
// to, a loop that spins until a debugger sets go, and test_exit with the score.
u32 score;
u32 go;
u32 spins;

void bump(u32 by) {
    score = score + by;
}

void main() {
    score = 1;
    bump(2);
    add_bonus(10);
    debug_print("score set
");
spin:
    spins = spins + 1;
    if (go < 1) {
        goto spin;
    }
    test_exit(score);
}
