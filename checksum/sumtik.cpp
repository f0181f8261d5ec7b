// SUMTIK: recomputes the two boot checksums of an image in V64 byte order and
// writes them into header bytes 0x10 to 0x17, in place.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "closest_name.h"
#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "diagnostics.h"
#include "sumtik.h"

namespace {

const OptionSpec OPTIONS[] = {{"--check", nullptr, nullptr}, {"-q", "--quiet", nullptr}};
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

// A link names its image after the MAIN object in capitals (box.obj gives
// BOX.V64): when the name given does not exist, the names of its folder
// that differ from it only in case are most likely the one meant.
void note_names_differing_in_case(const char* path) {
    std::string given = path;
    size_t slash = given.rfind('/');
    std::string folder = slash == std::string::npos ? "." : given.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? given : given.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        if (std::strlen(entry->d_name) == base.size() && strcasecmp(entry->d_name, base.c_str()) == 0 &&
            base != entry->d_name) {
            std::string name = slash == std::string::npos ? entry->d_name : folder + entry->d_name;
            diag(path, 0, DIAG_NOTE, "no such file; %s differs only in case", name.c_str());
        }
    }
    closedir(dir);
}

void put_v64(uint8_t* bytes, uint32_t value) {
    // Console bytes b0 b1 b2 b3 are stored as b1 b0 b3 b2.
    bytes[0] = static_cast<uint8_t>(value >> 16);
    bytes[1] = static_cast<uint8_t>(value >> 24);
    bytes[2] = static_cast<uint8_t>(value);
    bytes[3] = static_cast<uint8_t>(value >> 8);
}

// The kind a file that is neither an object nor a source would have once
// its checksums are written. The eight bytes can make one of them (a line
// feed among them makes text of a file of bytes with no line end), and a
// second run would then refuse what the first wrote: such a file is refused
// at once. A regular file of at least 4096 bytes only, the only kind sumtik
// writes to; an image whose first word is an image's keeps it.
PlainKind kind_once_summed(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(ROM_MIN_SIZE))
        return PLAIN_UNKNOWN;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return PLAIN_UNKNOWN;
    BootChecksums sums;
    bool read = range_checksums(f, st.st_size, &sums);
    fclose(f);
    if (!read) return PLAIN_UNKNOWN;
    uint8_t header[8];
    put_v64(header, sums.crc1);
    put_v64(header + 4, sums.crc2);
    return plain_kind_patched(path, 16, header, 8);
}

uint32_t word_of_v64(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[1]) << 24) | (static_cast<uint32_t>(bytes[0]) << 16) |
           (static_cast<uint32_t>(bytes[3]) << 8) | bytes[2];
}

// sumtik --check IMAGE: the header's checksums against the image's, with
// the image opened for reading only. The statuses of the computation stay
// those of a normal run (1 unreadable, 255 too short); 1 also for wrong ones.
int check_only(const char* name) {
    rom_name = name;
    out = fopen(name, "rb");
    if (out == nullptr) {
        int cause = errno;
        printf("Error: cannot open rom file [%s]\n", name);
        diag(name, 0, DIAG_ERROR, "cannot open the image for reading: %s", std::strerror(cause));
        return 1;
    }
    uint32_t c1 = 0, c2 = 0;
    int failed = check(&c1, &c2);
    if (failed != 0) {
        out = nullptr;
        return failed;
    }
    uint8_t header[8];
    bool read = fseeko(out, 16, SEEK_SET) == 0 && fread(header, 1, 8, out) == 8;
    fclose(out);
    out = nullptr;
    if (!read) {
        printf("Error: cannot read rom file [%s]\n", name);
        diag(name, 0, DIAG_ERROR, "cannot read the image");
        return 1;
    }
    uint32_t h1 = word_of_v64(header), h2 = word_of_v64(header + 4);
    if (h1 == c1 && h2 == c2) {
        printf("%s: the boot checksums are right: %08X %08X\n", name, c1, c2);
        return 0;
    }
    printf("%s: the boot checksums are wrong: the header holds %08X %08X, right are %08X %08X; run sumtik %s\n",
           name, h1, h2, c1, c2, name);
    return 1;
}

const char* const HELP =
    "Usage: sumtik [--check] [-q] IMAGE\n"
    "Writes the two boot checksums of a cartridge image in V64 byte order into\n"
    "its header (bytes 0x10 to 0x17), in place; no other byte changes.\n"
    "\n"
    "  IMAGE      the image file, as vantor writes it (further arguments are\n"
    "             ignored)\n"
    "  --check    only say whether the checksums in the header are right,\n"
    "             writing nothing: exit 0 when they are, 1 when not\n"
    "  -q, --quiet  print only problems: no banner or progress\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Progress and errors are printed on stdout; every error is also written to\n"
    "stderr as IMAGE: error: TEXT.\n"
    "\n"
    "Exit status: 0 when the checksums were written; 1 without an argument, for\n"
    "an unknown option or an object or source file given as the image, or\n"
    "when the image cannot be opened for reading and writing, read or written;\n"
    "255 when the image is shorter than 4096 bytes.\n"
    "With --check: 0 when the checksums are right, 1 when they are wrong or the\n"
    "image cannot be read, 255 when it is shorter than 4096 bytes.\n";

int write_checksums(const char* image) {
    printf("SUMTIK Ver 1.00\n\n");

    rom_name = image;
    out = fopen(image, "r+b");
    if (out == nullptr) {
        int cause = errno;
        printf("Error: cannot open rom file [%s]\n", image);
        diag(image, 0, DIAG_ERROR, "cannot open the image for reading and writing: %s", std::strerror(cause));
        if (cause == ENOENT) note_names_differing_in_case(image);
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
        printf("\nError: cannot write rom file [%s]\n", image);
        diag(image, 0, DIAG_ERROR, "cannot write the checksums into the header");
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

}  // namespace

int main(int argc, char** argv) {
    guard_standard_descriptors();
    if (standard_option(argc, argv, "sumtik", HELP)) return 0;
    if (report_unknown_option(argc, argv, "sumtik", OPTIONS, OPTION_COUNT, "IMAGE")) return 1;
    bool quiet = take_flag(argc, argv, "-q", "--quiet", OPTIONS, OPTION_COUNT);
    if (argc >= 2 && strcmp(argv[1], "--check") == 0) {
        if (argc < 3) {
            fprintf(stderr, "sumtik: --check needs an image: sumtik --check IMAGE\n");
            return 1;
        }
        return check_only(argv[2]);
    }
    if (argc < 2) {
        printf("USAGE: SUMTIK <filename>\n");
        printf("SUMTIK will calculate the CRC of an n64 rom\n");
        printf("and write the CRC to the header of the rom.\n");
        printf("Please make sure the rom is in Doctor v64 rom\n");
        printf("format (little endian). SUMTIK v1.0\n\n");
        return 1;
    }
    // The checksums would be written into whatever file is named: an
    // object or a source is refused before it is opened for writing.
    PlainKind kind = plain_kind(argv[1]);
    if (kind == PLAIN_OBJECT || kind == PLAIN_SOURCE) {
        diag(argv[1], 0, DIAG_ERROR, "%s, not a cartridge image: %s", plain_kind_name(kind),
             kind == PLAIN_OBJECT ? "link it with vantor, then give sumtik the image"
                                  : "build and link it, then give sumtik the image");
        print_problem_text(usage_line("sumtik", OPTIONS, OPTION_COUNT, "IMAGE"));
        return 1;
    }
    if (kind == PLAIN_UNKNOWN) {
        PlainKind summed = kind_once_summed(argv[1]);
        if (summed == PLAIN_OBJECT || summed == PLAIN_SOURCE) {
            diag(argv[1], 0, DIAG_ERROR,
                 "not a cartridge image: with its checksums written it would read as %s, which sumtik refuses",
                 plain_kind_name(summed));
            print_problem_text(usage_line("sumtik", OPTIONS, OPTION_COUNT, "IMAGE"));
            return 1;
        }
    }
    if (quiet) console_quiet_begin();
    int status = write_checksums(argv[1]);
    fflush(stdout);
    console_quiet_end();
    return status;
}
