// Plays 8 buffers of 1000 samples at 22050 Hz, each queued as soon as the
// FIFO has room: sample i of buffer k is k on the left, i on the right.
// Then it waits 30 frames, so all of them have played, and sets done.
extern u32 sound;
extern u32 done;
extern u32 record;
u32 i;
u32 k;
u32 queued;
u32 tries;

void main() {
    video_init(0);
    audio_init(22050);
    k = 0;
fill:
    i = 0;
word:
    sound[k * 1024 + i] = k * 65536 + i;
    i += 1;
    if (i < 1000) {
        goto word;
    }
    k += 1;
    if (k < 8) {
        goto fill;
    }
    k = 0;
play:
    audio_play(&sound[k * 1024], 4000, &queued);
    tries += 1;
    if (queued) {
        k += 1;
    }
    if (k < 8) {
        goto play;
    }
    record = tries;
    k = 0;
rest:
    wait_vblank();
    k += 1;
    if (k < 30) {
        goto rest;
    }
    done = 1;
stop:
    goto stop;
}
