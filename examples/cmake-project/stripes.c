// Sample project built with CMake: eight horizontal stripes, 30 lines each,
// in the colours of palette.bin, on a 320 x 240 screen of 16-bit pixels.
// Every store is a 32-bit word of two pixels: a line is 160 words. When the
// picture is complete the word at 0x80300000 becomes 1.

extern u32 vi;        // the video interface registers (palette.asm)
extern u32 frame;     // the frame buffer, 160 words a line
extern u32 palette;   // eight words, each two pixels of one colour
extern u32 drawn;     // 1 once the picture is complete

u32 x;
u32 y;
u32 colour;

// NTSC, 320 x 240, 16 bits a pixel, the frame buffer at 0x00100000. The
// status register goes last: it starts the picture.
void video_start() {
    vi[1] = 1048576;      // origin
    vi[2] = 320;          // width
    vi[3] = 512;          // vertical interrupt line
    vi[4] = 0;            // current line: clears the interrupt
    vi[5] = 65348153;     // burst
    vi[6] = 525;          // vertical sync
    vi[7] = 3093;         // horizontal sync
    vi[8] = 202705941;    // leap
    vi[9] = 7078636;      // horizontal video start and end
    vi[10] = 2425343;     // vertical video start and end
    vi[11] = 918020;      // vertical burst
    vi[12] = 512;         // x scale
    vi[13] = 1024;        // y scale
    vi[0] = 12814;        // status: 16-bit pixels, gamma, resampling
}

void main() {
    video_start();
    y = 0;
line:
    colour = y / 30;
    colour = palette[colour];
    x = 0;
word:
    frame[y * 160 + x] = colour;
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
