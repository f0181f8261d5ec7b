// Six arguments to an assembly procedure and to a compiled one, and a
// string literal passed to assembly.
extern u32 marker;
extern u32 out;

u32 k;

void sum_six(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f) {
    out[0] = a + b + c + d + e + f;
    out[1] = e * 10 + f;
    out[2] = a - b;
}

void main() {
    k = 11;
    record_six(k, k * 2, 33, 44, 50 + 5, 6 * k);
    sum_six(1, 2, 3, 4, 5, 6);
    measure("HELLO, N64");
    marker = 1;
stop:
    goto stop;
}
