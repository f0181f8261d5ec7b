// Sample program in the C-like language: a checkerboard of 40 x 40 pixel
// squares, blue and yellow, on a 320 x 240 screen of 32-bit pixels, drawn
// with the runtime library. When the picture is complete the word at
// 0x80300000 becomes 1.

extern u32 drawn;   // XVAR drawn 0x80300000 in video.asm

u32 x;              // square column, 0 to 7
u32 y;              // square row, 0 to 5
u32 square;

void main() {
    video_init(1);
    y = 0;
row:
    x = 0;
column:
    // Expressions have no parentheses, so the parity is taken in a second step.
    square = x + y;
    square = square & 1;
    if (square) {
        fill_rect(x * 40, y * 40, 40, 40, 4294902015);   // yellow, 0xFFFF00FF
    }
    if (square < 1) {
        fill_rect(x * 40, y * 40, 40, 40, 65535);        // blue, 0x0000FFFF
    }
    x += 1;
    if (x < 8) {
        goto column;
    }
    y += 1;
    if (y < 6) {
        goto row;
    }
    drawn = 1;
stop:
    goto stop;
}
