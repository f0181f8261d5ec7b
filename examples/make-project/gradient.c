// Sample project built with make: a gradient on a 320 x 240 screen of 16-bit
// pixels, red growing from left to right and green from top to bottom.
// Every store is a 32-bit word of two equal pixels: a line is 160 words.
// When the picture is complete the word at 0x80300000 becomes 1.

extern u32 frame;     // the frame buffer (video.asm)
extern u32 drawn;     // 1 once the picture is complete

u32 x;
u32 y;
u32 green;
u32 pixel;

void main() {
    vi_setup();
    y = 0;
line:
    green = y / 8;            // 0 to 29
    green = green * 64;       // bits 6 to 10
    x = 0;
word:
    pixel = x / 5;            // red, 0 to 31
    pixel = pixel * 2048;     // bits 11 to 15
    pixel += green;
    pixel += 1;               // opaque
    frame[y * 160 + x] = pixel * 65537;
    x += 1;
    if (x < 160) {
        goto word;
    }
    y += 1;
    if (y < 240) {
        goto line;
    }
    drawn = 1;
stop:
    goto stop;
}
