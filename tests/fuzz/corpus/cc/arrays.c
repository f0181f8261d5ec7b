// Element sizes scale the index; every access moves a whole 32-bit word.
extern u32 marker;
extern u32 out;
extern u8 bytes;
extern u16 halves;
extern u32 words;

u32 local[4];
u32 i;

void main() {
    bytes[8] = 1;
    halves[8] = 2;
    words[8] = 3;
    out[0] = words[8] + halves[8] * 10 + bytes[8] * 100;
    out[1] = &words[2];
    out[2] = &halves[3];
    i = 3;
    local[i] = 40;
    local[i - 1] = local[i] + 2;
    out[3] = local[2];
    out[4] = local[i] + local[2];
    marker = 1;
stop:
    goto stop;
}
