// Debug text: pieces that join into lines, hex values, a line of more
// than 256 bytes, several lines in one string, a line of 1200 bytes (broken
// after 500), and a last line left open.
u32 i;

void main() {
    debug_print("one ");
    debug_hex(0);
    debug_print(" ");
    debug_hex(4294967295);
    debug_print(" ");
    debug_hex(305441741);
    debug_print("
two
three
");
    debug_print("0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789
");
    debug_print("");
    i = 0;
long:
    debug_print("abcdefghij");
    i += 1;
    if (i < 120) {
        goto long;
    }
    debug_print("
");
    debug_print("last, open");
    test_exit(0);
}
