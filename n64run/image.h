// Reading a cartridge image in any of the three byte orders in use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads path and returns its bytes in cartridge (Z64) order. The order is
// told by the header's first word: 80 37 12 40 as it stands (Z64), 37 80 40 12
// with the bytes of each pair exchanged (V64, as vantor writes), 40 12 37 80
// with each word reversed (N64). On a problem returns false with the reason.
bool load_image(const std::string& path, std::vector<uint8_t>* cartridge, std::string* error);

// True when the header holds the boot checksums of the image's code, as
// sumtik writes them; a console starts no other image.
bool boot_checksums_right(const std::vector<uint8_t>& cartridge);
