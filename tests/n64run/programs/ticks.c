// ticks around 60 frames at record[0] and record[1], then around
// wait_ticks(4687500), a tenth of a second, at record[2] and record[3].
extern u32 record;
extern u32 done;
u32 i;

void main() {
    video_init(0);
    wait_vblank();
    ticks(&record);
    i = 0;
frame:
    wait_vblank();
    i += 1;
    if (i < 60) {
        goto frame;
    }
    ticks(&record[1]);
    ticks(&record[2]);
    wait_ticks(4687500);
    ticks(&record[3]);
    done = 1;
stop:
    goto stop;
}
