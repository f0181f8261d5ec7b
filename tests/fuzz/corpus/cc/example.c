// The language's introductory example, with count starting at 1 (from 0 it
// never leaves its loop: 0 + 0 * 2 stays 0), reporting its results through
// the helpers' fixed addresses.
extern u32 marker;
extern u32 out;

u32 count;
u32 table[8];

void add(u32 a, u32 b) {
    count = count + a * b;
}

void main() {
    count = 1;
again:
    add(count, 2);
    table[1] = count;
    if (count < 100) {
        goto again;
    }
    out[0] = count;
    out[1] = table[1];
    out[2] = table[0];
    marker = 1;
stop:
    goto stop;
}
