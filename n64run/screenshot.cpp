#include "screenshot.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "output_file.h"

namespace {

enum { VI_STATUS = 0, VI_ORIGIN = 1, VI_WIDTH = 2, VI_H_START = 9, VI_V_START = 10, VI_X_SCALE = 12, VI_Y_SCALE = 13 };

// RDRAM as the core keeps it: one host-order 32-bit word per console word.
uint32_t rdram_word(const N64RunFrame& frame, uint32_t address) {
    if (address + 4 > frame.rdram_size) return 0;
    uint32_t w;
    memcpy(&w, frame.rdram + address, 4);
    return w;
}

uint8_t five_to_eight(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

bool capture_picture(const N64RunFrame& frame, Picture* picture, std::string* error) {
    uint32_t type = frame.vi[VI_STATUS] & 3;
    if (type < 2) {
        *error = "the video interface shows no picture (its status register selects no pixel size)";
        return false;
    }
    uint32_t h_start = (frame.vi[VI_H_START] >> 16) & 0x3FF, h_end = frame.vi[VI_H_START] & 0x3FF;
    uint32_t v_start = (frame.vi[VI_V_START] >> 16) & 0x3FF, v_end = frame.vi[VI_V_START] & 0x3FF;
    uint32_t x_scale = frame.vi[VI_X_SCALE] & 0xFFF, y_scale = frame.vi[VI_Y_SCALE] & 0xFFF;
    // The scales are 2.10 fixed point: frame buffer pixels per output pixel.
    uint32_t width = h_end > h_start ? ((h_end - h_start) * x_scale) >> 10 : 0;
    uint32_t height = v_end > v_start ? (((v_end - v_start) >> 1) * y_scale) >> 10 : 0;
    if (width == 0 || height == 0) {
        *error = "the video interface shows no picture (its visible area is empty)";
        return false;
    }
    uint32_t origin = frame.vi[VI_ORIGIN] & 0xFFFFFF, line = frame.vi[VI_WIDTH] & 0xFFF;
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(size_t{width} * height * 3, 0);
    uint8_t* out = picture->rgb.data();
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++, out += 3) {
            uint32_t index = y * line + x;
            if (type == 2) {
                uint32_t address = origin + index * 2;
                uint32_t w = rdram_word(frame, address & ~3u);
                uint32_t p = (address & 2) ? (w & 0xFFFF) : (w >> 16);
                out[0] = five_to_eight((p >> 11) & 31);
                out[1] = five_to_eight((p >> 6) & 31);
                out[2] = five_to_eight((p >> 1) & 31);
            } else {
                uint32_t p = rdram_word(frame, origin + index * 4);
                out[0] = static_cast<uint8_t>(p >> 24);
                out[1] = static_cast<uint8_t>(p >> 16);
                out[2] = static_cast<uint8_t>(p >> 8);
            }
        }
    }
    return true;
}

namespace {

// libpng reports its errors by longjmp; nothing here needs unwinding, and
// no local changes after setjmp.
bool encode_png(FILE* f, const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < picture.height; y++)
        png_write_row(png, const_cast<png_bytep>(picture.rgb.data() + size_t{y} * picture.width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    // Written under a temporary name of its own and renamed into place, so
    // parallel runs that share a screenshot name each leave a complete file.
    FILE* f = output_open(path.c_str());
    if (!f) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = encode_png(f, picture);
    if (ok) {
        ok = output_commit();
    } else {
        output_abandon();
    }
    if (!ok) *error = "cannot write " + path;
    return ok;
}
