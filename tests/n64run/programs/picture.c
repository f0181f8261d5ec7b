// The drawing test's picture, in the mode and colours main passes: clipped
// rectangles on every side, empty ones, and text (every printable
// character but the double quote, a tab as an empty cell, clipped words).
extern u32 done;

void picture(u32 mode, u32 white, u32 red, u32 green) {
    video_init(mode);
    fill_rect(0 - 10, 0 - 10, 30, 30, red);
    fill_rect(300, 220, 40, 40, green);
    fill_rect(100, 100, 0, 10, red);
    fill_rect(150, 60, 20, 0 - 5, red);
    fill_rect(40, 30, 60, 20, green);
    draw_text(8, 80, "The quick brown fox: 0123456789.", white);
    draw_text(0, 100, " !#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNO", white);
    draw_text(0, 108, "PQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuv", white);
    draw_text(0, 116, "wxyz{|}~	tab", red);
    draw_text(0 - 4, 200, "clip", white);
    draw_text(300, 236, "edge", white);
    done = 1;
}
