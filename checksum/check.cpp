// The boot checksum of the 6102 boot code, over file offsets 0x1000 up to
// 0x101000 of an image in V64 byte order.
#include <cstring>

#include <sys/mman.h>

#include "diagnostics.h"
#include "sumtik.h"

FILE* out = nullptr;
const char* rom_name = "";

void sumtik_reset() {
    out = nullptr;
    rom_name = "";
}

namespace {

bool all_resident(void* start, size_t bytes) {
    static unsigned char pages[CHECK_WORDS * 4 / 4096 + 1];
    size_t n = (bytes + 4095) / 4096;
    if (n > sizeof pages || mincore(start, bytes, pages) != 0) return false;
    for (size_t i = 0; i < n; i++)
        if (!(pages[i] & 1)) return false;
    return true;
}

}  // namespace

bool range_checksums(FILE* f, off_t length, BootChecksums* sums) {
    // The range is mapped straight from the file where it lies whole in it:
    // no copy and no fresh memory to fault in. Anything else (a short image,
    // a stream that cannot be mapped) is read into a buffer instead.
    constexpr size_t RANGE_BYTES = CHECK_WORDS * 4;
    const uint8_t* range = nullptr;
    void* mapped = MAP_FAILED;
    if (length >= static_cast<off_t>(CHECK_START + RANGE_BYTES))
        mapped = mmap(nullptr, RANGE_BYTES, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(f), CHECK_START);
    if (mapped != MAP_FAILED && !all_resident(mapped, RANGE_BYTES)) {
        // A page the system could not read in would stop the run at its
        // first byte: such an image goes through fread and its error check.
        munmap(mapped, RANGE_BYTES);
        mapped = MAP_FAILED;
    }
    if (mapped != MAP_FAILED) {
        range = static_cast<const uint8_t*>(mapped);
    } else {
        // An image that ends inside the range reads as if padded with zero
        // bytes, so every short image has one defined checksum.
        static uint8_t buffer[RANGE_BYTES];
        fseeko(f, CHECK_START, SEEK_SET);
        size_t got = fread(buffer, 1, sizeof buffer, f);
        memset(buffer + got, 0, sizeof buffer - got);
        range = buffer;
    }
    *sums = boot_checksums<true>(range);
    if (mapped != MAP_FAILED) munmap(mapped, RANGE_BYTES);
    return !ferror(f);
}

int check(uint32_t* c1, uint32_t* c2) {
    // Length as a 64-bit position: a 4 GiB image must not wrap to "too short".
    // A pipe or a terminal has no length and no header to write back to.
    off_t length = fseeko(out, 0, SEEK_END) == 0 ? ftello(out) : -1;
    if (length < 0) {
        printf("Error: cannot read rom file [%s]\n", rom_name);
        diag(rom_name, 0, DIAG_ERROR, "cannot read the image: not a file that can be positioned (a pipe or a device)");
        fclose(out);
        return 1;
    }
    if (length < static_cast<off_t>(ROM_MIN_SIZE)) {
        printf("rom is not big enough, shoult be at least %d bytes\n", static_cast<int>(ROM_MIN_SIZE));
        diag(rom_name, 0, DIAG_ERROR, "the image holds %lld bytes, fewer than %u", static_cast<long long>(length),
             static_cast<unsigned>(ROM_MIN_SIZE));
        fclose(out);
        return 255;
    }
    BootChecksums sums;
    if (!range_checksums(out, length, &sums)) {
        // A read error would give a checksum of garbage; refuse rather than
        // write one.
        printf("Error: cannot read rom file [%s]\n", rom_name);
        diag(rom_name, 0, DIAG_ERROR, "cannot read the image");
        fclose(out);
        return 1;
    }
    *c1 = sums.crc1;
    *c2 = sums.crc2;
    return 0;
}
