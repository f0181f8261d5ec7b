// Records controller_pressed once a frame, 48 frames, at record[0..47],
// then the stick's x and y at record[48] and record[49].
extern u32 record;
extern u32 done;
u32 i;

void main() {
    video_init(0);
    i = 0;
frame:
    wait_vblank();
    controller_pressed(&record[i]);
    i += 1;
    if (i < 48) {
        goto frame;
    }
    controller_stick(&record[48], &record[49]);
    done = 1;
stop:
    goto stop;
}
