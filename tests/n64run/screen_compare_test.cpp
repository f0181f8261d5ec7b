// --compare-screen and --tolerance against the pictures in expected/, drawn
// from the samples' own descriptions, written here in every PNG colour type;
// the pictures a failed comparison leaves; the screenshot digest.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

const std::string EXPECTED = std::string(TEST_SOURCE_DIR) + "/n64run/expected";

// The number of each value goes into a file name in the equality test, so PALETTE is written as
// bars3.png. INTERLACED has the row layout of RGB8; only its header differs.
enum class Encoding { RGB8, RGBA8, RGB16, PALETTE, INTERLACED, GREY2 };

// Writes the picture as a PNG file of the given colour type. GREY2 keeps
// the top two bits of the red channel as a 2-bit grey.
void write_png_as(const std::string& path, const Rgb& picture, Encoding encoding) {
    FILE* f = fopen(path.c_str(), "wb");
    // An ASSERT returns from this function alone, which is why it is void; the calling test is
    // marked as failed but goes on.
    ASSERT_NE(f, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // These defaults serve RGB8 and INTERLACED; the lines below change them for the other types.
    // Together they decide the header and the length of a row.
    int type = PNG_COLOR_TYPE_RGB, depth = 8, channels = 3;
    std::vector<png_color> palette;
    std::map<uint32_t, uint8_t> index;
    if (encoding == Encoding::RGBA8) type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
    if (encoding == Encoding::RGB16) depth = 16;
    if (encoding == Encoding::GREY2) type = PNG_COLOR_TYPE_GRAY, depth = 2, channels = 1;
    if (encoding == Encoding::PALETTE) {
        type = PNG_COLOR_TYPE_PALETTE, channels = 1;
        // Colours get their palette entries in the order they first appear, so the first pixel's
        // colour is entry 0. The map turns a packed colour (0xRRGGBB) back into its entry when the
        // rows are filled.
        for (size_t i = 0; i < picture.pixels.size(); i += 3) {
            uint32_t c = (picture.pixels[i] << 16) | (picture.pixels[i + 1] << 8) | picture.pixels[i + 2];
            if (index.count(c)) continue;
            // The size is taken before the push, so it is the index of the entry about to be
            // added.
            index[c] = static_cast<uint8_t>(palette.size());
            palette.push_back({picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]});
        }
        // An index is one byte: a 257th colour would wrap to index 0 and show as the first one.
        // The check stops before any pixel is written.
        ASSERT_LE(palette.size(), 256u);
    }
    png_set_IHDR(png, info, picture.width, picture.height, depth, type,
                 encoding == Encoding::INTERLACED ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng writes the palette together with the header, so it has to be set before
    // png_write_info.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // Bits are rounded up to whole bytes: 320 pixels take 1920 bytes in RGB16 and 80 in GREY2, and
    // 5 pixels of GREY2 (10 bits) would take 2.
    size_t row_bytes = (size_t{picture.width} * channels * depth + 7) / 8;
    // The rows start as zeros because GREY2 ORs its pixels into bytes that four of them share.
    std::vector<std::vector<uint8_t>> rows(picture.height, std::vector<uint8_t>(row_bytes, 0));
    for (uint32_t y = 0; y < picture.height; y++) {
        for (uint32_t x = 0; x < picture.width; x++) {
            const uint8_t* c = &picture.pixels[(size_t{y} * picture.width + x) * 3];
            uint8_t* out = rows[y].data();
            switch (encoding) {
            case Encoding::RGBA8:
                for (int k = 0; k < 3; k++) out[x * 4 + k] = c[k];
                out[x * 4 + 3] = static_cast<uint8_t>(x * 7 + y);  // any alpha: dropped as a screenshot drops it
                break;
            case Encoding::RGB16:
                // Both bytes of a sample are the same, so the byte order does not matter and 255
                // becomes 65535, the full 16-bit range. The high byte alone gives the 8-bit value
                // back.
                for (int k = 0; k < 3; k++) out[x * 6 + 2 * k] = out[x * 6 + 2 * k + 1] = c[k];  // v * 257
                break;
            case Encoding::PALETTE:
                // The palette loop has seen every pixel, so this lookup finds an entry and never
                // adds one.
                out[x] = index[(c[0] << 16) | (c[1] << 8) | c[2]];
                break;
            case Encoding::GREY2:
                // The leftmost of four pixels takes the top bits. For x = 5 and red 0x80, the
                // value 2 is shifted left by 4, which puts 0x20 into byte 1.
                out[x / 4] |= static_cast<uint8_t>((c[0] >> 6) << (6 - 2 * (x % 4)));
                break;
            default:
                for (int k = 0; k < 3; k++) out[x * 3 + k] = c[k];
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // png_write_image takes whole rows and makes the seven Adam7 passes itself, so INTERLACED
    // needs no loop of its own. The pointers refer into rows, which must not be resized before
    // this call.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // libpng does not close a file handed to png_init_io. Closing it here also flushes it, so that
    // n64run finds the complete picture.
    fclose(f);
}

// EXPECT is used because a function that returns a value cannot contain an ASSERT. If the file
// cannot be read, the test fails but goes on with whatever the picture then holds.
Rgb expected(const std::string& name) {
    Rgb picture;
    EXPECT_TRUE(read_png(EXPECTED + "/" + name, &picture)) << name;
    return picture;
}

const std::string& bars() {
    // Built at the first call and shared by the later tests of the same process.
    static const std::string image =
        build_files("bars", {std::string(EXAMPLES_DIR) + "/bars.asm", std::string(EXAMPLES_DIR) + "/pixels.asm"});
    return image;
}

TEST(N64RunCompareScreen, EqualInEveryColourTypeAndNothingWritten) {
    NEED_EMULATOR();
    std::string dir = scratch_dir("n64run_compare_equal");
    Rgb wanted = expected("bars.png");
    // GREY2 is left out: it keeps two bits of one channel, so it cannot stand for the colours of
    // the screen.
    for (Encoding e : {Encoding::RGB8, Encoding::RGBA8, Encoding::RGB16, Encoding::PALETTE, Encoding::INTERLACED}) {
        std::string ref = dir + "/bars" + std::to_string(static_cast<int>(e)) + ".png";
        write_png_as(ref, wanted, e);
        ToolResult r = run({"--until", "0x80300000=1", "--compare-screen", ref, bars()});
        EXPECT_EQ(r.status, 0) << ref << ": " << r.errors;
        EXPECT_EQ(r.errors, "") << ref;
        EXPECT_FALSE(file_exists(dir + "/bars" + std::to_string(static_cast<int>(e)) + ".actual.png")) << ref;
    }
    // A grey reference shows as grey in the line: 2-bit 2 is 170.
    Rgb grey = wanted;
    // 0x80 >> 6 is 2, and 2 * 255 / 3 is 170, so the message names 170 and not the 128 stored
    // here.
    for (uint8_t& v : grey.pixels) v = 0x80;
    write_png_as(dir + "/grey.png", grey, Encoding::GREY2);
    ToolResult r = run({"--until", "0x80300000=1", "--compare-screen", dir + "/grey.png", bars()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(", the reference 170,170,170; "), std::string::npos) << r.errors;
}

TEST(N64RunCompareScreen, ToleranceCountsTheFirstDifferenceAndWritesBoth) {
    NEED_EMULATOR();
    std::string dir = scratch_dir("n64run_compare_tolerance");
    // Every channel moved by 0 to 3, away from the edge of its range.
    Rgb wanted = expected("bars.png"), moved = wanted;
    for (size_t i = 0; i < moved.pixels.size(); i++) {
        // A fixed scramble of the index, the same in every run: i = 0 gives step 0, and i = 1
        // gives 2654435761 >> 7 = 20737779, which is step 3.
        int step = static_cast<int>(((i * 2654435761u) >> 7) % 4);
        // Values move towards the middle: 255 goes down to 252 at the least and 0 up to 3 at the
        // most, so no byte wraps and the difference stays equal to the step.
        moved.pixels[i] = static_cast<uint8_t>(moved.pixels[i] >= 128 ? moved.pixels[i] - step : moved.pixels[i] + step);
    }
    // The pixels with a channel moved by 3.
    size_t beyond2 = 0, first = SIZE_MAX;
    for (size_t p = 0; p < moved.pixels.size() / 3; p++) {
        bool far = false;
        // The bytes are promoted to int, so the difference can be negative. A pixel counts once,
        // however many of its channels are beyond the tolerance of 2.
        for (int k = 0; k < 3; k++) far = far || std::abs(moved.pixels[3 * p + k] - wanted.pixels[3 * p + k]) > 2;
        if (!far) continue;
        beyond2++;
        if (first == SIZE_MAX) first = p;
    }
    // Without such a pixel the run with tolerance 2 would pass, and first would still be SIZE_MAX,
    // no index into the pixels.
    ASSERT_GT(beyond2, 0u);
    // The extension is in capitals on purpose: the pictures are still expected as Bars.actual.png
    // and Bars.diff.png, with the case of the stem kept.
    std::string ref = dir + "/Bars.PNG";
    write_png_as(ref, moved, Encoding::RGB8);
    ToolResult r = run({"--until", "0x80300000=1", "--tolerance", "3", "--compare-screen", ref, bars()});
    EXPECT_EQ(r.status, 0) << r.errors;

    r = run({"--until", "0x80300000=1", "--tolerance", "2", "--compare-screen", ref, "--screenshot",
             dir + "/shot.png", bars()});
    EXPECT_EQ(r.status, 1);
    // Pixels are numbered row by row, 320 to a row: pixel 645 is x 5, y 2.
    uint32_t x = static_cast<uint32_t>(first % 320), y = static_cast<uint32_t>(first / 320);
    auto rgb = [&](const Rgb& p) {
        const uint8_t* c = &p.pixels[first * 3];
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    };
    EXPECT_EQ(r.errors, "n64run: the screen differs from " + ref + " in " + std::to_string(beyond2) +
                            " of 76800 pixels (tolerance 2), first at x " + std::to_string(x) + ", y " +
                            std::to_string(y) + ": " + rgb(wanted) + ", the reference " + rgb(moved) + "; see " +
                            dir + "/Bars.actual.png and " + dir + "/Bars.diff.png\n");
    // The actual screen is the screenshot; the difference is red exactly
    // where the count says.
    Rgb actual, shot, diff;
    ASSERT_TRUE(read_png(dir + "/Bars.actual.png", &actual));
    ASSERT_TRUE(read_png(dir + "/shot.png", &shot));
    EXPECT_EQ(picture_difference(actual, wanted), "");
    EXPECT_EQ(picture_difference(shot, wanted), "");
    ASSERT_TRUE(read_png(dir + "/Bars.diff.png", &diff));
    size_t red = 0;
    for (size_t p = 0; p < diff.pixels.size() / 3; p++)
        red += diff.pixels[3 * p] == 255 && diff.pixels[3 * p + 1] == 0 && diff.pixels[3 * p + 2] == 0;
    // Equality works both ways: each pixel beyond the tolerance is pure red, and no other pixel
    // may be, not even one that differs by less.
    EXPECT_EQ(red, beyond2);

    // Another size: the line says both, and only the actual screen is written.
    Rgb small;
    small.width = 160, small.height = 120;
    small.pixels.assign(160 * 120 * 3, 0);
    write_png_as(dir + "/small.png", small, Encoding::RGB8);
    r = run({"--until", "0x80300000=1", "--compare-screen", dir + "/small.png", bars()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "n64run: the screen is 320 x 240, " + dir + "/small.png 160 x 120; see " + dir +
                            "/small.actual.png\n");
    EXPECT_TRUE(file_exists(dir + "/small.actual.png"));
    EXPECT_FALSE(file_exists(dir + "/small.diff.png"));
}

// The square of MOVER moves right every frame: the screen at frame 5 of a
// longer run is the end screen of a run of 5 frames, and no other.
TEST(N64RunCompareScreen, AtAFrameTheScreenAsThatFrameBegins) {
    NEED_EMULATOR();
    std::string image = build_files("mover", {std::string(EXAMPLES_DIR) + "/compiled/mover.c"});
    std::string dir = scratch_dir("n64run_compare_frame");
    // RIGHT is held from frame 0 in all the runs of this test, so their first frames are the same
    // and only the frame compared varies.
    ToolResult r = run({"--press", "RIGHT@0", "--frames", "5", "--screenshot", dir + "/five.png", image});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = run({"--press", "RIGHT@0", "--frames", "12", "--compare-screen", dir + "/five.png@5", image});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    // One run with two failures: frame 6 shows the square further on, and frame 20 is never
    // reached. Both must be reported, so the first must not end the run or hide the second.
    r = run({"--press", "RIGHT@0", "--frames", "12", "--compare-screen", dir + "/five.png@6", "--compare-screen",
             dir + "/five.png@20", image});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 tests for a beginning. The number of differing pixels that follows is
    // left open.
    EXPECT_EQ(r.errors.rfind("n64run: the screen at frame 6 differs from " + dir + "/five.png in ", 0), 0u)
        << r.errors;
    EXPECT_NE(r.errors.find("\nn64run: no screen to compare with " + dir +
                            "/five.png: the run ended at frame 12, before frame 20\n"),
              std::string::npos)
        << r.errors;
}

TEST(N64RunCompareScreen, ReferencesAreReadBeforeTheRun) {
    // Only the program itself is needed, as no case gets as far as a run.
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_compare_errors");
    write_text(dir + "/text.png", "not a picture\n");
    std::string image = dir + "/GAME.V64";  // never read: every case stops before
    // The first three cases concern files and give one line; the others are mistakes in the
    // options and add the usage line. In the third, text.png is no PNG either, but the clash with
    // the output is what gets reported.
    struct Case {
        std::vector<std::string> args;
        std::string errors;
    } cases[] = {
        {{"--compare-screen", dir + "/none.png"}, "n64run: cannot open the reference screen " + dir + "/none.png\n"},
        {{"--compare-screen", dir + "/text.png"},
         "n64run: cannot read the reference screen " + dir + "/text.png: Not a PNG file\n"},
        {{"--compare-screen", dir + "/text.png", "--screenshot", dir + "/text.png"},
         "n64run: --screenshot " + dir + "/text.png would replace the reference screen\n"},
        {{"--compare-screen", "a.png@0"}, "n64run: '0' is not a frame of at least 1\nUsage: n64run [options] IMAGE\n"},
        {{"--compare-screen", "@5"}, "n64run: --compare-screen needs a file name\nUsage: n64run [options] IMAGE\n"},
        {{"--compare-screen", "a.png", "--tolerance", "256"},
         "n64run: '256' is not a tolerance from 0 to 255\nUsage: n64run [options] IMAGE\n"},
        {{"--tolerance", "3"},
         "n64run: --tolerance is for --compare-screen, which is not given\nUsage: n64run [options] IMAGE\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(image);
        ToolResult r = run(args);
        // Status 2 means refused before the run; a comparison that fails after it gives 1.
        EXPECT_EQ(r.status, 2) << c.errors;
        EXPECT_EQ(r.errors, c.errors);
    }
}

// FNV-1a over the size and the pixels, recomputed here from the PNG file.
TEST(N64RunCompareScreen, TheScreenshotLineCarriesADigestOfItsPixels) {
    NEED_EMULATOR();
    std::string shot = scratch_dir("n64run_digest") + "/shot.png";
    ToolResult r = run({"--until", "0x80300000=1", "--screenshot", shot, bars()});
    ASSERT_EQ(r.status, 0) << r.errors;
    Rgb picture;
    ASSERT_TRUE(read_png(shot, &picture));
    uint64_t h = 0xCBF29CE484222325ull;
    // Width and height come first, as four bytes each with the high byte first: 0x0140 is 320 and
    // 0xF0 is 240. Pictures with the same bytes but another shape thus get different input.
    std::vector<uint8_t> bytes = {0, 0, 0x01, 0x40, 0, 0, 0, 0xF0};  // 320, 240
    bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
    // The XOR comes before the multiplication, as FNV-1a requires; the product wraps modulo 2^64,
    // which unsigned arithmetic guarantees.
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    char digest[20];
    // Always 16 digits, with leading zeros kept, so 17 bytes with the terminator fit into the 20.
    snprintf(digest, sizeof digest, "%016llX", static_cast<unsigned long long>(h));
    EXPECT_EQ(r.output, "screenshot " + shot + ": 320 x 240, digest " + digest + "\n");
}

}  // namespace
