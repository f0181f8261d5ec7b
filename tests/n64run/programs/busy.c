// Keeps the CPU busy: sums a table over and over, with the video running.
u32 i;
u32 sum;
u32 table[64];

void main() {
    video_init(0);
again:
    i = 0;
step:
    sum = sum + table[i & 63] + i;
    table[i & 63] = sum;
    i += 1;
    if (i < 100000) {
        goto step;
    }
    goto again;
}
