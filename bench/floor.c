/* The copy floor the tools are measured against: reads every input file
   whole, in 1 MiB blocks, and writes OUT with SIZE bytes ("-" writes
   nothing). Nothing is done to the bytes: what is left is the cost of
   starting a process and moving the files. */
#include <stdio.h>
#include <stdlib.h>

static unsigned char buf[1 << 20];

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: floor OUT|- SIZE INPUT...\n", stderr);
        return 1;
    }
    for (int i = 3; i < argc; i++) {
        FILE* f = fopen(argv[i], "rb");
        if (!f) return 1;
        while (fread(buf, 1, sizeof buf, f) == sizeof buf) {}
        fclose(f);
    }
    if (argv[1][0] == '-' && argv[1][1] == 0) return 0;
    FILE* out = fopen(argv[1], "wb");
    if (!out) return 1;
    for (long left = atol(argv[2]); left > 0;) {
        size_t n = left < (long)sizeof buf ? (size_t)left : sizeof buf;
        if (fwrite(buf, 1, n, out) != n) return 1;
        left -= (long)n;
    }
    return fclose(out) == 0 ? 0 : 1;
}
