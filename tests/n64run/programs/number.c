// draw_number's picture: decimal, hexadecimal and binary values, 0 and the
// largest word, bases that count as 10, numbers clipped on both sides.
extern u32 done;

void main() {
    video_init(0);
    draw_number(8, 8, 0, 10, 65535);
    draw_number(8, 20, 1234567890, 10, 65535);
    draw_number(8, 32, 0 - 1, 10, 63489);
    draw_number(8, 44, 48879, 16, 1985);
    draw_number(8, 56, 3735928559, 16, 65535);
    draw_number(8, 68, 5, 2, 65535);
    draw_number(8, 80, 255, 1, 65535);
    draw_number(8, 92, 255, 17, 65535);
    draw_number(0 - 12, 104, 12345, 10, 65535);
    draw_number(300, 116, 99999, 10, 65535);
    done = 1;
stop:
    goto stop;
}
