// Image output: START.V64's first 4 KiB with the boot address set, the entry
// jal, the linked image, 0xFF fill; everything in V64 order (the two bytes of
// every 16-bit unit exchanged).
#include <cstdio>
#include <cstring>
#include <utility>

#include "linker.h"
#include "output_file.h"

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
    // The whole file is put together in memory and written in one piece.
    static uint8_t file[ROM_FILE_SIZE];
    std::memcpy(file, boot, BOOT_IMAGE_SIZE);
    // The boot address word at cartridge offset 8, in V64 order.
    file[8] = static_cast<uint8_t>(BOOT_ADDRESS >> 16);
    file[9] = static_cast<uint8_t>(BOOT_ADDRESS >> 24);
    file[10] = static_cast<uint8_t>(BOOT_ADDRESS);
    file[11] = static_cast<uint8_t>(BOOT_ADDRESS >> 8);
    // 0x1000: jal IMAGE_BASE and its delay slot, then zero up to 0x1040.
    file[BOOT_IMAGE_SIZE] = (ENTRY_JAL >> 16) & 0xFF;
    file[BOOT_IMAGE_SIZE + 1] = ENTRY_JAL >> 24;
    file[BOOT_IMAGE_SIZE + 2] = ENTRY_JAL & 0xFF;
    file[BOOT_IMAGE_SIZE + 3] = (ENTRY_JAL >> 8) & 0xFF;
    std::memset(file + BOOT_IMAGE_SIZE + 4, 0, IMAGE_FILE_OFFSET - BOOT_IMAGE_SIZE - 4);
    // The cartridge bytes in order: the image, then the 0xFF fill.
    uint8_t* cart = file + IMAGE_FILE_OFFSET;
    uint32_t used = image_size < IMAGE_MAX ? image_size : IMAGE_MAX;
    for (uint32_t c = 0; c < used; c += EMS_PAGE_SIZE) {
        ems_map_read(IMAGE_WINDOW, static_cast<uint16_t>(c >> 14), image_handle);
        std::memcpy(cart + c, ems_window1, used - c < EMS_PAGE_SIZE ? used - c : EMS_PAGE_SIZE);
    }
    std::memset(cart + used, 0xFF, IMAGE_MAX - used);
    // File byte f holds cartridge byte f XOR 1 (the offset and the length
    // are even), so the last byte of an image of odd length lands in its
    // pair with the first fill byte.
    for (uint32_t c = 0; c < IMAGE_MAX; c += 2) std::swap(cart[c], cart[c + 1]);
    image_pos = IMAGE_MAX;
    bool written = std::fwrite(file, 1, ROM_FILE_SIZE, out) == ROM_FILE_SIZE;
    if (!output_commit() || !written) {
        std::printf("\nError Can't write image file \"%s\"\n", path);
        link_problem(path, "can't write image file");
        return false;
    }
    return true;
}
