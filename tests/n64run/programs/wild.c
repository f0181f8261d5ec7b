// Shows three frames, says so, writes over RDRAM below the program
// (wild.asm), waits until frame 12, then writes over the device registers,
// which the emulator core does not survive.
u32 i;
u32 written;

void main() {
    video_init(0);
    i = 0;
frame:
    wait_vblank();
    i += 1;
    if (i < 3) {
        goto frame;
    }
    if (written < 1) {
        debug_print("writing
");
        wild_rdram();
        written = 1;
    }
    if (i < 12) {
        goto frame;
    }
    wild_devices();
stop:
    goto stop;
}
