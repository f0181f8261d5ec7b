// Shifts, signed division and comparisons, and the left-to-right sum of
// terms.
extern u32 marker;
extern u32 out;

u32 a;
u32 b;
u32 c;
u32 d;
u32 e;

void main() {
    a = 1;
    b = 2;
    c = 3;
    d = 4;
    e = 5;
    out[0] = 8 >> 1;
    out[1] = 1 << 3;
    out[2] = 100 / 7;
    out[3] = 0 - 100 / 7;
    out[4] = 4294967295 >> 28;
    out[5] = 3 < 5;
    out[6] = 5 < 3;
    out[7] = 5 > 3;
    out[8] = 0 - 1 < 0;
    out[9] = 2 + 3 * 4;
    out[10] = 3 * 4 + 2;
    out[11] = 2 * 3 < 7;
    out[12] = a + b * c - d < e;
    out[13] = 12 & 10 | 1 ^ 3;
    out[14] = e * e - a;
    out[15] = 40000 + 0 - 5;
    marker = 1;
stop:
    goto stop;
}
