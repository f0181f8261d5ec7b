// The picture the video interface shows, read back from RDRAM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_link.h"

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, line after line
};

// Builds the picture from the registers of one frame: pixel size from the
// status register (2: 16-bit 5-5-5-1, 3: 32-bit 8-8-8-8), the origin and the
// line length in pixels, the visible width from the horizontal video
// start/end and x scale, the visible height from the vertical video
// start/end (half-lines) and y scale. False with the reason when the video
// interface shows no picture.
bool capture_picture(const N64RunFrame& frame, Picture* picture, std::string* error);

// Writes the picture as an 8-bit RGB PNG file; false with the reason on failure.
bool write_png(const std::string& path, const Picture& picture, std::string* error);
