// Counts frames at 0x80300000 after filling record[0..9] with i * 0x11111111.
extern u32 count;
extern u32 record;
u32 i;

void main() {
    i = 0;
fill:
    record[i] = i * 286331153;
    i += 1;
    if (i < 10) {
        goto fill;
    }
    video_init(0);
    count = 0;
frame:
    wait_vblank();
    count += 1;
    goto frame;
}
