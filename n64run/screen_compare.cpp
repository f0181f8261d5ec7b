// Reference screens and screenshot digests.
#include "screen_compare.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "output_file.h"
#include "session.h"

namespace {

void fail(const std::string& text) { fprintf(stderr, "n64run: %s\n", text.c_str()); }

// libpng's message goes into the reason rather than to stderr.
void png_problem(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void png_note(png_structp, png_const_charp) {}

// libpng reports its errors by longjmp; nothing here needs unwinding, and
// no local that is read after setjmp changes before it.
bool decode_png(FILE* f, Picture* picture, std::string* why) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, png_problem, png_note);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Everything to 8-bit RGB without gamma or compositing, so the bytes
    // of an 8-bit RGB file are the picture's exactly.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 3 || width > 4096 || height > 4096) {
        *why = "larger than 4096 x 4096";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(size_t{width} * height * 3, 0);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; y++) rows[y] = picture->rgb.data() + size_t{y} * width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string rgb_text(const Picture& p, uint32_t x, uint32_t y) {
    const uint8_t* c = p.rgb.data() + (size_t{y} * p.width + x) * 3;
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

std::string size_text(const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

}  // namespace

bool read_reference(const std::string& path, Picture* picture, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open the reference screen " + path;
        return false;
    }
    std::string why;
    bool ok = decode_png(f, picture, &why);
    fclose(f);
    if (!ok) *error = "cannot read the reference screen " + path + ": " + why;
    return ok;
}

bool read_references(Options* options, std::string* error) {
    for (ScreenCompare& c : options->compares) {
        // The screenshot is written after the comparison: it must not
        // replace a reference.
        if (!options->screenshot.empty() &&
            (options->screenshot == c.reference || same_file(options->screenshot.c_str(), c.reference.c_str()))) {
            *error = "--screenshot " + options->screenshot + " would replace the reference screen";
            return false;
        }
        if (!read_reference(c.reference, &c.picture, error)) return false;
    }
    return true;
}

std::string beside_reference(const std::string& reference, const char* what) {
    std::string stem = reference;
    size_t n = stem.size();
    if (n > 4 && stem[n - 5] != '/' && stem[n - 4] == '.' && (stem[n - 3] | 0x20) == 'p' &&
        (stem[n - 2] | 0x20) == 'n' && (stem[n - 1] | 0x20) == 'g')
        stem.resize(n - 4);
    return stem + "." + what + ".png";
}

ScreenDifference compare_screens(const Picture& screen, const Picture& reference, uint32_t tolerance,
                                 Picture* difference) {
    ScreenDifference d;
    difference->width = screen.width;
    difference->height = screen.height;
    difference->rgb.assign(screen.rgb.size(), 0);
    for (size_t i = 0; i < screen.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t k = 0; k < 3; k++)
            differs = differs || static_cast<uint32_t>(std::abs(screen.rgb[i + k] - reference.rgb[i + k])) > tolerance;
        uint8_t* out = difference->rgb.data() + i;
        if (differs) {
            if (d.pixels++ == 0) {
                d.x = static_cast<uint32_t>(i / 3 % screen.width);
                d.y = static_cast<uint32_t>(i / 3 / screen.width);
            }
            out[0] = 255, out[1] = 0, out[2] = 0;
        } else {
            const uint8_t* r = reference.rgb.data() + i;
            uint8_t grey = static_cast<uint8_t>((r[0] + r[1] + r[2]) / 9);
            out[0] = out[1] = out[2] = grey;
        }
    }
    return d;
}

std::string picture_digest(const Picture& picture) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    for (uint32_t v : {picture.width, picture.height})
        for (int shift = 24; shift >= 0; shift -= 8) add(static_cast<uint8_t>(v >> shift));
    for (uint8_t byte : picture.rgb) add(byte);
    char text[20];
    snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
    return text;
}

bool report_screen_compares(const Session& s) {
    const Options& o = *s.options;
    bool held = true;
    for (size_t i = 0; i < o.compares.size() && i < s.screens.size(); i++) {
        const ScreenCompare& c = o.compares[i];
        const ScreenTaken& t = s.screens[i];
        std::string screen = c.at_end ? "the screen" : "the screen at frame " + std::to_string(c.frame);
        if (!t.taken) {
            fail("no screen to compare with " + c.reference + ": " + t.error);
            held = false;
            continue;
        }
        std::string actual = beside_reference(c.reference, "actual"), why;
        if (t.picture.width != c.picture.width || t.picture.height != c.picture.height) {
            fail(screen + " is " + size_text(t.picture) + ", " + c.reference + " " + size_text(c.picture) +
                 "; see " + actual);
            if (!write_png(actual, t.picture, &why)) fail(why);
            held = false;
            continue;
        }
        Picture difference;
        ScreenDifference d = compare_screens(t.picture, c.picture, o.tolerance, &difference);
        if (d.pixels == 0) continue;
        held = false;
        std::string diff = beside_reference(c.reference, "diff");
        fail(screen + " differs from " + c.reference + " in " + std::to_string(d.pixels) + " of " +
             std::to_string(uint64_t{t.picture.width} * t.picture.height) + " pixels (tolerance " +
             std::to_string(o.tolerance) + "), first at x " + std::to_string(d.x) + ", y " + std::to_string(d.y) +
             ": " + rgb_text(t.picture, d.x, d.y) + ", the reference " + rgb_text(c.picture, d.x, d.y) + "; see " + actual +
             " and " + diff);
        if (!write_png(actual, t.picture, &why)) fail(why);
        if (!write_png(diff, difference, &why)) fail(why);
    }
    return held;
}
