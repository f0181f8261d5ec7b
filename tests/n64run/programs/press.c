// Records controller 1 once a frame, 48 frames, at record[0..47].
extern u32 record;
extern u32 done;
u32 i;

void main() {
    video_init(0);
    i = 0;
frame:
    wait_vblank();
    controller_read(&record[i]);
    i += 1;
    if (i < 48) {
        goto frame;
    }
    done = 1;
stop:
    goto stop;
}
