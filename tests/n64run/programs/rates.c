// Plays one buffer at 22050 Hz, sets the same rate again and plays a
// second, then changes to 32000 Hz and plays a third; sets done.
extern u32 sound;
extern u32 done;
u32 queued;
u32 k;

void main() {
    video_init(0);
    audio_init(22050);
    play();
    audio_init(22050);
    play();
    audio_init(32000);
    play();
    done = 1;
stop:
    goto stop;
}

// Queues the 800 bytes at sound (all zero) and waits 10 frames.
void play() {
again:
    audio_play(&sound, 800, &queued);
    if (queued < 1) {
        goto again;
    }
    k = 0;
rest:
    wait_vblank();
    k += 1;
    if (k < 10) {
        goto rest;
    }
}
