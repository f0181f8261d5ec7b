// Image output: START.V64's first 4 KiB with the boot address set, the entry
// jal, the linked image, 0xFF fill; everything in V64 order (the two bytes of
// every 16-bit unit exchanged).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "linker.h"
#include "output_file.h"

namespace {

// Copies n bytes (n even) exchanging the two bytes of every 16-bit unit,
// eight at a time: the same exchange whatever the host's byte order.
void copy_swapping_pairs(uint8_t* to, const uint8_t* from, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, from + i, 8);
        w = ((w >> 8) & 0x00FF00FF00FF00FFu) | ((w & 0x00FF00FF00FF00FFu) << 8);
        std::memcpy(to + i, &w, 8);
    }
    for (; i < n; i += 2) {
        to[i] = from[i + 1];
        to[i + 1] = from[i];
    }
}

}  // namespace

bool load_boot_image(uint8_t boot[BOOT_IMAGE_SIZE]) {
    FILE* f = std::fopen(linker.boot_image_path.c_str(), "rb");
    if (!f) {
        std::printf("\nError Can't open boot image \"%s\"\n", linker.boot_image_path.c_str());
        link_problem(linker.boot_image_path.c_str(), "can't open the boot image (it belongs beside the vantor program)");
        return false;
    }
    size_t got = std::fread(boot, 1, BOOT_IMAGE_SIZE, f);
    std::fclose(f);
    if (got != BOOT_IMAGE_SIZE) {
        std::printf("\nError Boot image \"%s\" holds %zu bytes, fewer than %u\n", linker.boot_image_path.c_str(),
                    got, BOOT_IMAGE_SIZE);
        link_problem(linker.boot_image_path.c_str(), "the boot image holds %zu bytes, fewer than %u", got, BOOT_IMAGE_SIZE);
        return false;
    }
    return true;
}

bool write_rom_image(const char* path, const uint8_t boot[BOOT_IMAGE_SIZE]) {
    FILE* out = output_open(path);
    if (!out) {
        output_abandon();  // the map and the ELF file, already written under temporary names
        std::printf("\nError Can't create image file \"%s\"\n", path);
        link_problem(path, "can't create image file");
        return false;
    }
    // The file goes out in 64 KiB blocks: the header block, then the
    // cartridge bytes of the image and the 0xFF fill.
    // A large block, which shares the large pages of the stores.
    constexpr uint32_t BLOCK_SIZE = 4 * EMS_PAGE_SIZE;
    static uint8_t* block = nullptr;
    if (!block) {
        bool fresh;
        block = large_take(BLOCK_SIZE, &fresh);
    }
    std::memcpy(block, boot, BOOT_IMAGE_SIZE);
    // The boot address word at cartridge offset 8, in V64 order.
    block[8] = static_cast<uint8_t>(BOOT_ADDRESS >> 16);
    block[9] = static_cast<uint8_t>(BOOT_ADDRESS >> 24);
    block[10] = static_cast<uint8_t>(BOOT_ADDRESS);
    block[11] = static_cast<uint8_t>(BOOT_ADDRESS >> 8);
    // 0x1000: jal IMAGE_BASE and its delay slot, then zero up to 0x1040.
    block[BOOT_IMAGE_SIZE] = (ENTRY_JAL >> 16) & 0xFF;
    block[BOOT_IMAGE_SIZE + 1] = ENTRY_JAL >> 24;
    block[BOOT_IMAGE_SIZE + 2] = ENTRY_JAL & 0xFF;
    block[BOOT_IMAGE_SIZE + 3] = (ENTRY_JAL >> 8) & 0xFF;
    std::memset(block + BOOT_IMAGE_SIZE + 4, 0, IMAGE_FILE_OFFSET - BOOT_IMAGE_SIZE - 4);
    // The blocks go to the file's descriptor straight from the block: the
    // stream would copy each one into its own buffer first (nothing is ever
    // written through it, so it holds nothing to come before them).
    int fd = fileno(out);
    bool written = write_all(fd, block, IMAGE_FILE_OFFSET);
    // File byte f holds cartridge byte f XOR 1 (the offset and every block
    // length are even), so the last byte of an image of odd length lands in
    // its pair with the first fill byte. The bytes are exchanged as they are
    // copied out of the image pages.
    uint32_t used = linker.image_size < IMAGE_MAX ? linker.image_size : IMAGE_MAX;
    for (uint32_t c = 0; c < IMAGE_MAX && written; c += BLOCK_SIZE) {
        uint32_t n = IMAGE_MAX - c < BLOCK_SIZE ? IMAGE_MAX - c : static_cast<uint32_t>(BLOCK_SIZE);
        for (uint32_t k = 0; k < n; k += EMS_PAGE_SIZE) {
            uint32_t at = c + k, part = n - k < EMS_PAGE_SIZE ? n - k : EMS_PAGE_SIZE;
            uint32_t image_part = at >= used ? 0 : (used - at < part ? used - at : part);
            uint32_t pairs = image_part & ~1u;
            const uint8_t* page = image_part > 0 ? ems_page_view(linker.image_handle, static_cast<uint16_t>(at >> 14)) : nullptr;
            if (page) copy_swapping_pairs(block + k, page, pairs);
            std::memset(block + k + pairs, 0xFF, part - pairs);
            if (page && (image_part & 1)) block[k + pairs + 1] = page[pairs];
        }
        written = write_all(fd, block, n);
    }
    linker.image_pos = IMAGE_MAX;
    // Put in place only when every byte reached the file: a short write
    // leaves the old image (and the map and ELF file) as they were.
    if (!written) output_abandon();
    if (!written || !output_commit()) {
        std::printf("\nError Can't write image file \"%s\"\n", path);
        link_problem(path, "can't write image file");
        return false;
    }
    return true;
}
