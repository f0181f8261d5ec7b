// Double buffering: frames 1 to last each clear the buffer drawn into to
// red (odd frames) or blue (even ones), draw the frame's number and the
// word draw_buffer holds, and are shown by video_swap; record[k - 1] keeps
// the video interface's origin after swap k. Frame last + 1 is drawn
// (green) but not shown; then done.
extern u32 record;
extern u32 done;
extern u32 draw_buffer;
extern u32 vi_origin;
u32 last;
u32 k;
u32 colour;

void main() {
    last = 5;
    video_init(0);
    k = 1;
frame:
    colour = 63489;
    if (k & 1 ^ 1) {
        colour = 63;
    }
    if (k > last) {
        colour = 1985;
    }
    fill_rect(0, 0, 320, 240, colour);
    draw_number(8, 8, k, 10, 65535);
    draw_number(8, 20, draw_buffer, 16, 65535);
    if (k > last) {
        done = 1;
stop:
        goto stop;
    }
    video_swap();
    record[k - 1] = vi_origin;
    k += 1;
    goto frame;
}
