// Test-style sample: the program checks its own results and ends the run
// with test_exit: 0 when every check held, else the number of the first
// that failed. Under n64run the exit status says which; the text on
// stdout says what was found.
//
//     n64run SELFTEST.V64; echo $?

extern u32 frame_buffer;    // the runtime's frame buffer, 0xA0100000

u32 failed;
u32 value;
u32 words[4];

void check(u32 number, u32 found, u32 wanted) {
    debug_print("check ");
    debug_hex(number);
    debug_print(": ");
    debug_hex(found);
    value = found ^ wanted;
    if (value) {
        debug_print(" wrong
");
        if (failed < 1) {
            failed = number;
        }
    }
    if (value < 1) {
        debug_print(" ok
");
    }
}

void main() {
    failed = 0;
    check(1, 6 * 7, 42);
    words[0] = 5;
    words[3] = words[0] << 4;
    check(2, words[3], 80);
    value = 100 / 7;
    check(3, value, 14);
    video_init(0);
    fill_rect(0, 0, 8, 8, 65535);
    value = frame_buffer[0];
    check(4, value, 4294967295);                    // two white 16-bit pixels
    wait_vblank();                                  // the picture is shown
    test_exit(failed);
}
