// Calls every runtime procedure that returns, recording registers 16 and 29
// after each call (snap); register 31 is what brings each call back. A
// compiled call passes its fifth argument through register 16, so
// fill_rect's colour is the marker value 0x5EED0016 too.
extern u32 record;
extern u32 done;
u32 pad;

void main() {
    mark();
    snap(0);
    video_init(0);
    snap(1);
    fill_rect(0 - 3, 2, 30, 40, 1592590358);
    snap(2);
    draw_text(0, 0, "Ag~", 65535);
    snap(3);
    wait_vblank();
    snap(4);
    controller_read(&pad);
    snap(5);
    debug_print("x");
    snap(6);
    debug_hex(7);
    snap(7);
    video_init(1);
    snap(8);
    fill_rect(10, 10, 5, 5, 1592590358);
    snap(9);
    draw_text(300, 236, "Ag", 4294967295);
    snap(10);
    done = 1;
stop:
    goto stop;
}
