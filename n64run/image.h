// Reading a cartridge image in any of the three byte orders in use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The largest cartridge: a bigger file is refused before it is read whole.
constexpr uint64_t MAX_IMAGE_BYTES = 64u << 20;

// Reads path and returns its bytes in cartridge (Z64) order. The order is
// told by the header's first word: 80 37 12 40 as it stands (Z64), 37 80 40 12
// with the bytes of each pair exchanged (V64, as vantor writes), 40 12 37 80
// with each word reversed (N64). On a problem returns false with the reason;
// when a signal ended the reading, the reason is "interrupted".
bool load_image(const std::string& path, std::vector<uint8_t>* cartridge, std::string* error);

// True when the header holds the boot checksums of the image's code, as
// sumtik writes them; a console starts no other image.
bool boot_checksums_right(const std::vector<uint8_t>& cartridge);
