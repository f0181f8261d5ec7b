// Fills 1000 samples with tone(441 Hz, volume 8000) at 22050 Hz, then
// 200 with tone(0 Hz), and plays both buffers once; record[0] = 1 when
// audio_free said yes before the first, done once both have played.
extern u32 sound;
extern u32 done;
extern u32 record;
u32 queued;
u32 k;

void main() {
    video_init(0);
    audio_init(22050);
    tone(&sound, 4000, 441, 8000);
    tone(&sound[1000], 800, 0, 8000);
    audio_free(&record);
    audio_play(&sound, 4000, &queued);
    audio_play(&sound[1000], 800, &record[1]);
    k = 0;
rest:
    wait_vblank();
    k += 1;
    if (k < 20) {
        goto rest;
    }
    done = 1;
stop:
    goto stop;
}
