// Prints numbered lines for ever.
u32 i;

void main() {
    i = 0;
line:
    debug_hex(i);
    debug_print("
");
    i += 1;
    goto line;
}
