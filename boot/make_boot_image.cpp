// make_boot_image: wraps the boot code of an assembled object into the
// 4096-byte boot image START.V64 that the linker puts in front of every
// cartridge image: the cartridge header, then the code at offset 0x40, the
// exception handler's code at offset 0x800, the rest zero, all in V64 byte
// order.
//
//   make_boot_image BOOT.OBJ EXCEPTION.OBJ START.V64
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "objfmt.h"
#include "output_file.h"

namespace {

constexpr uint32_t BOOT_SIZE = 4096;
constexpr uint32_t CODE_OFFSET = 0x40;
constexpr uint32_t HANDLER_OFFSET = 0x800;  // the exception handler, which the boot code installs
constexpr uint32_t HANDLER_MAX = 0x600;
constexpr char IMAGE_NAME[] = "OPEN BOOT";

// Fills the header in console byte order.
void put_header(uint8_t* image) {
    store_be32(image + 0x00, 0x80371240);  // PI timing and the header marker
    store_be32(image + 0x04, 0x0000000F);  // clock rate
    store_be32(image + 0x08, 0x80200000);  // boot address (the linker sets it again)
    store_be32(image + 0x0C, 0x00001444);  // release
    // 0x10 and 0x14, the boot checksums, stay zero: sumtik fills them in
    // for each linked image.
    memset(image + 0x20, ' ', 20);
    memcpy(image + 0x20, IMAGE_NAME, strlen(IMAGE_NAME));
}

bool skip_records(FILE* f, uint16_t* count) {
    if (!read_count(f, count)) return false;
    char name[OBJ_NAME_MAX + 1];
    uint32_t value;
    bool terminated;
    for (uint16_t i = 0; i < *count; i++)
        if (!read_link_record(f, name, &value, &terminated)) return false;
    return true;
}

int fail(const char* message, const char* name) {
    fprintf(stderr, "make_boot_image: %s: %s\n", name, message);
    return 1;
}

// Reads an object's code, at most max bytes, into code; the object must not
// need the linker: no calls, no variable references, no fix-ups (the boot
// code runs before anything is linked, and the exception handler is copied
// as it is). Returns the problem (too_long for longer code), or nullptr.
const char* read_code(const char* path, uint32_t max, const char* too_long, std::vector<uint8_t>* code) {
    FILE* in = fopen(path, "rb");
    if (!in) return "cannot open the object file";
    uint8_t kind;
    uint16_t procs, calls, vars, seeks, fixups;
    uint32_t length;
    bool ok = read_kind(in, &kind) && skip_records(in, &procs) && skip_records(in, &calls) &&
              skip_records(in, &vars) && skip_records(in, &seeks) && read_count(in, &fixups);
    if (ok)
        for (uint16_t i = 0; ok && i < fixups; i++) {
            uint32_t position, target;
            ok = read_fixup(in, &position, &target);
        }
    ok = ok && read_code_length(in, &length);
    bool fits = ok && length <= max;
    if (fits) {
        code->resize(length);
        ok = read_bytes(in, code->data(), length);
    }
    fclose(in);
    if (!ok) return "the object file ends early";
    if (calls != 0 || seeks != 0 || fixups != 0) return "boot code must not call procedures or reference variables";
    if (!fits) return too_long;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: make_boot_image BOOT.OBJ EXCEPTION.OBJ START.V64\n");
        return 1;
    }
    const char* out_name = argv[3];
    for (int i = 1; i <= 2; i++)
        if (same_file(out_name, argv[i])) return fail("the boot image would replace an object file; nothing written", out_name);
    std::vector<uint8_t> boot, handler;
    if (const char* why = read_code(argv[1], HANDLER_OFFSET - CODE_OFFSET, "boot code is longer than 1984 bytes", &boot))
        return fail(why, argv[1]);
    // The handler runs at 0x80000400 and keeps its record from 0x80000A00 on.
    if (const char* why = read_code(argv[2], HANDLER_MAX, "the exception handler is longer than 1536 bytes", &handler))
        return fail(why, argv[2]);
    std::vector<uint8_t> image(BOOT_SIZE, 0);
    put_header(image.data());
    memcpy(image.data() + CODE_OFFSET, boot.data(), boot.size());
    memcpy(image.data() + HANDLER_OFFSET, handler.data(), handler.size());

    // V64 order: the two bytes of every 16-bit unit exchanged.
    for (uint32_t i = 0; i < BOOT_SIZE; i += 2) std::swap(image[i], image[i + 1]);

    FILE* out = output_open(out_name);
    if (!out) return fail("cannot create the boot image", out_name);
    fwrite(image.data(), 1, image.size(), out);
    if (!output_commit()) return fail("cannot write the boot image", out_name);
    return 0;
}
