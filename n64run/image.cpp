#include "image.h"

#include <cstdio>

#include "boot_checksum.h"

bool load_image(const std::string& path, std::vector<uint8_t>* cartridge, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open image " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        *error = "cannot read image " + path;
        return false;
    }
    // The header and boot code alone take 4096 bytes.
    if (bytes.size() < 4096) {
        *error = path + " is not a cartridge image (shorter than 4096 bytes)";
        return false;
    }
    bytes.resize((bytes.size() + 3) & ~size_t{3}, 0);
    const uint8_t* h = bytes.data();
    if (h[0] == 0x37 && h[1] == 0x80 && h[2] == 0x40 && h[3] == 0x12) {
        for (size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    } else if (h[0] == 0x40 && h[1] == 0x12 && h[2] == 0x37 && h[3] == 0x80) {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    } else if (!(h[0] == 0x80 && h[1] == 0x37 && h[2] == 0x12 && h[3] == 0x40)) {
        *error = path + " is not a cartridge image (its first word is no V64, Z64 or N64 header)";
        return false;
    }
    *cartridge = std::move(bytes);
    return true;
}

bool boot_checksums_right(const std::vector<uint8_t>& cartridge) {
    BootChecksums held = header_checksums(cartridge.data());
    BootChecksums right = image_checksums(cartridge.data(), cartridge.size());
    return held.crc1 == right.crc1 && held.crc2 == right.crc2;
}
