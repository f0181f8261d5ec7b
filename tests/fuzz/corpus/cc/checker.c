// Sample program in the C-like language: a checkerboard of 40 x 40 pixel
// squares, blue and yellow, on a 320 x 240 screen of 16-bit pixels. Every
// access is a 32-bit word, so each store draws two pixels: a line is 160
// words. When the picture is complete the word at 0x80300000 becomes 1.
//
// The assembly helpers in video.asm set up the video interface and name
// the frame buffer and the "done" word.

extern u32 frame;   // the frame buffer, 160 words a line
extern u32 drawn;   // 1 once the picture is complete

u32 x;              // word within the line, 0 to 159
u32 y;              // line, 0 to 239
u32 square;

void main() {
    video_init();
    y = 0;
line:
    x = 0;
word:
    // Squares are 20 words wide and 40 lines high; expressions have no
    // parentheses, so the parity is taken in a second step.
    square = x / 20 + y / 40;
    square = square & 1;
    if (square) {
        frame[y * 160 + x] = 4290904001;   // two yellow pixels (0xFFC1)
    }
    if (square < 1) {
        frame[y * 160 + x] = 4128831;      // two blue pixels (0x003F)
    }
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
