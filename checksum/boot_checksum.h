// The two boot checksums that the console's 6102 boot code computes over
// the megabyte behind an image's 4 KiB header and compares with header
// words 0x10 and 0x14 before it starts the cartridge. sumtik writes them;
// n64dump and n64run check them.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint32_t ROM_MIN_SIZE = 4096;       // header and boot code
constexpr long CHECK_START = 0x1000;          // first checksummed file offset
constexpr uint32_t CHECK_WORDS = 0x40000;     // 1 MiB of words
constexpr uint32_t CHECK_SEED = 0xF8CA4DDC;   // seed of the 6102 boot code

struct BootChecksums {
    uint32_t crc1, crc2;
};

// The checksums of the CHECK_WORDS words at range, in V64 byte order (the
// two bytes of each 16-bit unit exchanged) or in the cartridge's own.
template <bool V64>
inline BootChecksums boot_checksums(const uint8_t* range) {
    uint32_t check1 = CHECK_SEED, check2 = CHECK_SEED;
    uint32_t mask1 = CHECK_SEED, mask2 = CHECK_SEED, mask3 = CHECK_SEED, mask4 = CHECK_SEED;
    for (uint32_t i = 0; i < CHECK_WORDS; i++) {
        const uint8_t* data = range + 4 * i;
        uint32_t big_endian =
            V64 ? (static_cast<uint32_t>(data[1]) << 24) | (static_cast<uint32_t>(data[0]) << 16) |
                      (static_cast<uint32_t>(data[3]) << 8) | data[2]
                : (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                      (static_cast<uint32_t>(data[2]) << 8) | data[3];

        uint32_t delta = check1 + big_endian;
        mask1 += delta < check1 ? 1 : 0;  // the carry, without a branch
        check1 = delta;

        mask2 ^= big_endian;

        // Rotation left by the low five bits (a rotation by 0 is the word).
        delta = std::rotl(big_endian, static_cast<int>(big_endian & 0x1F));
        check2 += delta;

        // Equality takes the rotation branch, as the console's boot code does.
        // Chosen by a mask, not a jump: the comparison goes either way at
        // random, and a mispredicted jump per word cost more than the loop.
        uint32_t above = 0u - static_cast<uint32_t>(big_endian > mask3);
        mask3 ^= ((check1 ^ big_endian) & above) | (delta & ~above);

        mask4 += big_endian ^ check2;
    }
    return {check1 ^ mask1 ^ mask2, check2 ^ mask3 ^ mask4};
}

// The checksums of a whole image in cartridge byte order; one that ends
// inside the range reads as if padded with zero bytes, as sumtik reads it.
inline BootChecksums image_checksums(const uint8_t* image, size_t size) {
    constexpr size_t END = CHECK_START + CHECK_WORDS * 4;
    if (size >= END) return boot_checksums<false>(image + CHECK_START);
    std::vector<uint8_t> padded(CHECK_WORDS * 4, 0);
    if (size > static_cast<size_t>(CHECK_START)) memcpy(padded.data(), image + CHECK_START, size - CHECK_START);
    return boot_checksums<false>(padded.data());
}

// The two words the header holds (cartridge byte order, offsets 0x10, 0x14).
inline BootChecksums header_checksums(const uint8_t* image) {
    auto word = [&](size_t at) {
        return (static_cast<uint32_t>(image[at]) << 24) | (static_cast<uint32_t>(image[at + 1]) << 16) |
               (static_cast<uint32_t>(image[at + 2]) << 8) | image[at + 3];
    };
    return {word(0x10), word(0x14)};
}
