// if blocks, nested and skipped, a loop made of goto, and a goto into
// another procedure.
extern u32 marker;
extern u32 out;

u32 n;
u32 hits;

void main() {
    out[1] = 0;
    out[3] = 0;
    out[7] = 0;
    if (1 < 2) {
        out[0] = 1;
    }
    if (2 < 1) {
        out[1] = 99;
    }
    n = 5;
    if (n) {
        if (n > 3) {
            out[2] = 7;
        }
        if (n < 3) {
            out[3] = 99;
        }
        out[4] = 8;
    }
    hits = 0;
count:
    hits = hits + 1;
    if (hits < 10) {
        goto count;
    }
    out[5] = hits;
    goto elsewhere;
    out[6] = 99;
}

void other() {
    out[7] = 99;
elsewhere:
    out[6] = 6;
    marker = 1;
stop:
    goto stop;
}
