// SUMTIK: recomputes the two boot checksums of an image in V64 byte order and
// writes them into header bytes 0x10 to 0x17, in place.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diagnostics.h"
#include "sumtik.h"

static void put_v64(uint8_t* bytes, uint32_t value) {
    // Console bytes b0 b1 b2 b3 are stored as b1 b0 b3 b2.
    bytes[0] = static_cast<uint8_t>(value >> 16);
    bytes[1] = static_cast<uint8_t>(value >> 24);
    bytes[2] = static_cast<uint8_t>(value);
    bytes[3] = static_cast<uint8_t>(value >> 8);
}

static const char* const HELP =
    "Usage: sumtik IMAGE\n"
    "Writes the two boot checksums of a cartridge image in V64 byte order into\n"
    "its header (bytes 0x10 to 0x17), in place; no other byte changes.\n"
    "\n"
    "  IMAGE      the image file, as vantor writes it (further arguments are\n"
    "             ignored)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Progress and errors are printed on stdout; every error is also written to\n"
    "stderr as IMAGE: error: TEXT.\n"
    "\n"
    "Exit status: 0 when the checksums were written; 1 without an argument, or\n"
    "when the image cannot be opened for reading and writing, read or written;\n"
    "255 when the image is shorter than 4096 bytes.\n";

int main(int argc, char** argv) {
    if (standard_option(argc, argv, "sumtik", HELP)) return 0;
    if (argc < 2) {
        printf("USAGE: SUMTIK <filename>\n");
        printf("SUMTIK will calculate the CRC of an n64 rom\n");
        printf("and write the CRC to the header of the rom.\n");
        printf("Please make sure the rom is in Doctor v64 rom\n");
        printf("format (little endian). SUMTIK v1.0\n\n");
        return 1;
    }
    printf("SUMTIK Ver 1.00\n\n");

    rom_name = argv[1];
    out = fopen(argv[1], "r+b");
    if (out == nullptr) {
        int cause = errno;
        printf("Error: cannot open rom file [%s]\n", argv[1]);
        diag(argv[1], 0, DIAG_ERROR, "cannot open the image for reading and writing: %s", std::strerror(cause));
        return 1;
    }
    printf("Calculating CRC.\n");
    uint32_t c1 = 0, c2 = 0;
    int failed = check(&c1, &c2);
    if (failed != 0) {
        out = nullptr;
        return failed;
    }

    printf("Writing CRC to Header. ");
    // The eight bytes go out in one write after the whole computation, so
    // the header is never left half-written.
    uint8_t header[8];
    put_v64(header, c1);
    put_v64(header + 4, c2);
    bool written = fseeko(out, 16, SEEK_SET) == 0 && fwrite(header, 1, 8, out) == 8 && fflush(out) == 0;
    if (fclose(out) != 0) written = false;
    out = nullptr;
    if (!written) {
        printf("\nError: cannot write rom file [%s]\n", argv[1]);
        diag(argv[1], 0, DIAG_ERROR, "cannot write the checksums into the header");
        return 1;
    }
    printf("[ ");
    for (uint8_t b : header) printf("%02X ", b);
    printf("]\n");

    printf("Done...\n\n");
    printf("The boot checksums cover file offsets 0x1000 to 0x100FFF.\n");
    printf("They are the values the 6102 boot code compares (seed F8CA4DDC).\n");
    printf("Only header bytes 0x10 to 0x17 have been changed.\n");
    printf("Run SUMTIK again after every link.\n");
    return 0;
}
