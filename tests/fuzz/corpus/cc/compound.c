// Compound assignments: x op= e is x = x op (e), on variables and elements.
extern u32 marker;
extern u32 out;

u32 x;
u32 w[4];
u32 i;

void main() {
    x = 10;
    x += 5;
    out[0] = x;
    x -= 1 + 2;
    out[1] = x;
    x *= 2 + 1;
    out[2] = x;
    x /= 4;
    out[3] = x;
    x -= 10;
    out[4] = x;
    i = 2;
    w[i] = 4;
    w[i] += 6;
    w[i] *= 3;
    w[1] = 0;
    w[1] -= 5;
    out[5] = w[2];
    out[6] = w[1];
    out[7] = x < 0;
    out[8] = 0;
    out[8] += 3;
    marker = 1;
stop:
    goto stop;
}
