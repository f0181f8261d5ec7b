// Image output: START.V64's first 4 KiB with the boot address set, the entry
// jal, the linked image, 0xFF fill; everything in V64 order (the two bytes of
// every 16-bit unit exchanged).
#include <cstdio>

#include "linker.h"
#include "output_file.h"

namespace {

// Cartridge byte c of the linked image part: the image, then the fill.
uint8_t cartridge_byte(uint32_t c) {
    if (c >= image_size) return 0xFF;
    ems_map(IMAGE_WINDOW, static_cast<uint16_t>(c >> 14), image_handle);
    return ems_window1[c & 0x3FFF];
}

}  // namespace

bool load_boot_image(uint8_t boot[BOOT_IMAGE_SIZE]) {
    FILE* f = std::fopen(boot_image_path.c_str(), "rb");
    if (!f) {
        std::printf("\nError Can't open boot image \"%s\"\n", boot_image_path.c_str());
        link_problem(boot_image_path.c_str(), "can't open the boot image (it belongs beside the vantor program)");
        return false;
    }
    size_t got = std::fread(boot, 1, BOOT_IMAGE_SIZE, f);
    std::fclose(f);
    if (got != BOOT_IMAGE_SIZE) {
        std::printf("\nError Boot image \"%s\" holds %zu bytes, fewer than %u\n", boot_image_path.c_str(),
                    got, BOOT_IMAGE_SIZE);
        link_problem(boot_image_path.c_str(), "the boot image holds %zu bytes, fewer than %u", got, BOOT_IMAGE_SIZE);
        return false;
    }
    return true;
}

bool write_rom_image(const char* path, const uint8_t boot[BOOT_IMAGE_SIZE]) {
    FILE* out = output_open(path);
    if (!out) {
        std::printf("\nError Can't create image file \"%s\"\n", path);
        link_problem(path, "can't create image file");
        return false;
    }
    for (uint32_t i = 0; i < BOOT_IMAGE_SIZE; i++) {
        uint8_t b = boot[i];
        // The boot address word at cartridge offset 8, in V64 order.
        if (i == 8) b = static_cast<uint8_t>(BOOT_ADDRESS >> 16);
        if (i == 9) b = static_cast<uint8_t>(BOOT_ADDRESS >> 24);
        if (i == 10) b = static_cast<uint8_t>(BOOT_ADDRESS);
        if (i == 11) b = static_cast<uint8_t>(BOOT_ADDRESS >> 8);
        std::fputc(b, out);
    }
    // 0x1000: jal IMAGE_BASE and its delay slot, then zero up to 0x1040.
    std::fputc((ENTRY_JAL >> 16) & 0xFF, out);
    std::fputc(ENTRY_JAL >> 24, out);
    std::fputc(ENTRY_JAL & 0xFF, out);
    std::fputc((ENTRY_JAL >> 8) & 0xFF, out);
    for (uint32_t i = BOOT_IMAGE_SIZE + 4; i < IMAGE_FILE_OFFSET; i++) std::fputc(0, out);
    // File byte f holds cartridge byte f XOR 1, so the last byte of an image
    // of odd length lands in its pair with the first fill byte.
    for (image_pos = 0; image_pos < IMAGE_MAX; image_pos++) std::fputc(cartridge_byte(image_pos ^ 1), out);
    if (!output_commit()) {
        std::printf("\nError Can't write image file \"%s\"\n", path);
        link_problem(path, "can't write image file");
        return false;
    }
    return true;
}
