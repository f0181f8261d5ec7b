// Interactive sample: a square that the control pad moves and that turns
// red while A is held; the stick's position and the button word are shown
// as text. Runs for ever, one step a frame.

u32 pad;            // controller 1, as controller_read stores it
u32 x;
u32 y;
u32 colour;
u32 held;
u32 last;          // the button word shown last

void main() {
    video_init(0);
    x = 150;
    y = 110;
frame:
    wait_vblank();
    controller_read(&pad);
    fill_rect(x, y, 20, 20, 1);                     // erase: black, opaque
    held = pad >> 24;
    if (held & 8) {
        y -= 2;                                     // UP
    }
    if (held & 4) {
        y += 2;                                     // DOWN
    }
    if (held & 2) {
        x -= 2;                                     // LEFT
    }
    if (held & 1) {
        x += 2;                                     // RIGHT
    }
    colour = 65535;                                 // white
    if (held > 127) {
        colour = 63489;                             // A held: red, 0xF801
    }
    fill_rect(x, y, 20, 20, colour);
    fill_rect(0, 0, 320, 8, 1);
    draw_text(0, 0, "PAD", 65535);
    value_changed();
    goto frame;
}

// Prints the button word whenever it changes.
void value_changed() {
    held = pad ^ last;
    if (held) {
        debug_print("pad ");
        debug_hex(pad);
        debug_print("
");
        last = pad;
    }
}
