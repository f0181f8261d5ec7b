// Black-box tests of sumtik: console texts, exit statuses, and the header
// bytes it writes, checked against a reference computed here from the
// description of the 6102 boot checksum.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const std::string BANNER = "SUMTIK Ver 1.00\n\n";
const std::string CREDITS =
    "Done...\n\n"
    "The boot checksums cover file offsets 0x1000 to 0x100FFF.\n"
    "They are the values the 6102 boot code compares (seed F8CA4DDC).\n"
    "Only header bytes 0x10 to 0x17 have been changed.\n"
    "Run SUMTIK again after every link.\n";
constexpr size_t IMAGE_SIZE = 0x140000;
constexpr size_t RANGE_END = 0x101000;

ToolResult sumtik(const std::vector<std::string>& args) { return run_tool(tool_path("sumtik"), args, "", true); }

// The reference: first turn the whole V64 file into console byte order,
// padding a short file with zeros, then run the boot code's loop over the
// words. equal_rotates chooses the branch for a word equal to the
// conditional accumulator (the console takes the rotation).
struct Crc {
    uint32_t crc1, crc2;
};
Crc reference_crc(const std::vector<uint8_t>& v64, bool equal_rotates = true) {
    std::vector<uint8_t> console(RANGE_END, 0);
    for (size_t i = 0; i < RANGE_END && i < v64.size(); i++) console[i ^ 1] = v64[i];
    uint32_t s = 0xF8CA4DDC;
    uint32_t sum = s, carries = s, x = s, rsum = s, cond = s, mix = s;
    for (size_t off = 0x1000; off < RANGE_END; off += 4) {
        uint32_t w = word_at(console, off);
        uint64_t wide = static_cast<uint64_t>(sum) + w;
        if (wide > 0xFFFFFFFFu) carries++;
        sum = static_cast<uint32_t>(wide);
        x ^= w;
        uint32_t r = std::rotl(w, static_cast<int>(w & 31));
        rsum += r;
        bool rotate = equal_rotates ? w <= cond : w < cond;
        cond = rotate ? cond ^ r : cond ^ sum ^ w;
        mix += w ^ rsum;
    }
    return {sum ^ carries ^ x, rsum ^ cond ^ mix};
}

// The eight header bytes as the tool writes them (V64 order).
std::vector<uint8_t> v64_bytes(Crc c) {
    std::vector<uint8_t> out;
    for (uint32_t v : {c.crc1, c.crc2})
        for (int shift : {16, 24, 0, 8}) out.push_back(static_cast<uint8_t>(v >> shift));
    return out;
}

std::string success_text(const std::vector<uint8_t>& eight) {
    std::string text = BANNER + "Calculating CRC.\nWriting CRC to Header. [ ";
    char hex[8];
    for (uint8_t b : eight) {
        snprintf(hex, sizeof hex, "%02X ", b);
        text += hex;
    }
    return text + "]\n" + CREDITS;
}

// A linker-like image: a patterned header, pseudo-random words in the
// range, 0xFF behind it.
std::vector<uint8_t> sample_image(uint32_t seed) {
    std::vector<uint8_t> img(IMAGE_SIZE, 0xFF);
    for (size_t i = 0; i < 0x1000; i++) img[i] = static_cast<uint8_t>(i * 7 + 3);
    uint32_t state = seed;
    for (size_t i = 0x1000; i < RANGE_END; i++) {
        state = state * 1103515245u + 12345u;
        img[i] = static_cast<uint8_t>(state >> 16);
    }
    return img;
}

// Runs sumtik on bytes and checks that it succeeds, that it writes exactly
// the reference checksum, and that no other byte changes.
void expect_checksummed(const std::string& dir, const std::vector<uint8_t>& img, Crc expected) {
    std::string path = dir + "/GAME.V64";
    write_file(path, img);
    ToolResult r = sumtik({path});
    std::vector<uint8_t> eight = v64_bytes(expected);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, success_text(eight));
    std::vector<uint8_t> want = img;
    std::copy(eight.begin(), eight.end(), want.begin() + 0x10);
    EXPECT_EQ(read_file(path), want);
}

TEST(Sumtik, UsageWithoutArgument) {
    ToolResult r = sumtik({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "USAGE: SUMTIK <filename>\n"
              "SUMTIK will calculate the CRC of an n64 rom\n"
              "and write the CRC to the header of the rom.\n"
              "Please make sure the rom is in Doctor v64 rom\n"
              "format (little endian). SUMTIK v1.0\n\n");
}

TEST(Sumtik, UnopenableFileNamedInErrorLine) {
    std::string dir = scratch_dir("sumtik_unopenable");
    for (const std::string& name : {dir + "/MISSING.V64", dir}) {
        ToolResult r = sumtik({name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.output, BANNER + "Error: cannot open rom file [" + name + "]\n") << name;
    }
}

TEST(Sumtik, ShortImageRefusedAndUnchanged) {
    std::string dir = scratch_dir("sumtik_short");
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}}) {
        std::string path = dir + "/SHORT.V64";
        std::vector<uint8_t> img(size, 0x5A);
        write_file(path, img);
        ToolResult r = sumtik({path});
        EXPECT_EQ(r.status, 255) << size;
        EXPECT_EQ(r.output, BANNER + "Calculating CRC.\nrom is not big enough, shoult be at least 4096 bytes\n")
            << size;
        EXPECT_EQ(read_file(path), img) << size;
    }
}

TEST(Sumtik, AllZeroRangeGivesSeedValues) {
    std::string dir = scratch_dir("sumtik_zero");
    std::vector<uint8_t> img(IMAGE_SIZE, 0xFF);
    for (size_t i = 0; i < 0x1000; i++) img[i] = static_cast<uint8_t>(i);
    std::fill(img.begin() + 0x1000, img.begin() + RANGE_END, 0);
    expect_checksummed(dir, img, {0xF8CA4DDC, 0x303A4DDC});
    // The bytes the console sees, fixed here independently of any helper.
    std::vector<uint8_t> after = read_file(dir + "/GAME.V64");
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 0x10, after.begin() + 0x18),
              hex_bytes("CA F8 DC 4D 3A 30 DC 4D"));
    EXPECT_NE(sumtik({dir + "/GAME.V64"}).output.find("[ CA F8 DC 4D 3A 30 DC 4D ]\n"), std::string::npos);
}

TEST(Sumtik, NonTrivialImageMatchesReference) {
    std::string dir = scratch_dir("sumtik_random");
    std::vector<uint8_t> img = sample_image(1);
    Crc c = reference_crc(img);
    expect_checksummed(dir, img, c);
    // The same image's checksums as computed by a separate implementation,
    // written in another language from the algorithm's description.
    std::vector<uint8_t> written = read_file(dir + "/GAME.V64");
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 0x10, written.begin() + 0x18),
              hex_bytes("F3 CE 69 F1 40 2B 29 D2"));

    // A second run finds the same value: the header is outside the range.
    std::string path = dir + "/GAME.V64";
    std::vector<uint8_t> once = read_file(path);
    EXPECT_EQ(sumtik({path}).status, 0);
    EXPECT_EQ(read_file(path), once);

    // Bytes behind the range never count, nor do arguments after the first.
    std::vector<uint8_t> tail = img;
    for (size_t i = RANGE_END; i < IMAGE_SIZE; i++) tail[i] = static_cast<uint8_t>(i);
    write_file(path, tail);
    ToolResult r = run_tool(tool_path("sumtik"), {path, dir + "/IGNORED.V64"});
    EXPECT_EQ(r.output, success_text(v64_bytes(c)));
    EXPECT_FALSE(file_exists(dir + "/IGNORED.V64"));
}

TEST(Sumtik, WordEqualToAccumulatorTakesRotationBranch) {
    std::string dir = scratch_dir("sumtik_equal");
    // Word 0 meets the accumulator's seed; word 5000 is set to whatever the
    // accumulator holds when the loop reaches it.
    std::vector<uint8_t> img = sample_image(7);
    auto put_word = [&](size_t off, uint32_t w) {
        img[off] = static_cast<uint8_t>(w >> 16);
        img[off + 1] = static_cast<uint8_t>(w >> 24);
        img[off + 2] = static_cast<uint8_t>(w);
        img[off + 3] = static_cast<uint8_t>(w >> 8);
    };
    put_word(0x1000, 0xF8CA4DDC);
    // Recompute the accumulator just before word 5000, in console order.
    {
        uint32_t s = 0xF8CA4DDC, sum = s, cond = s;
        for (size_t k = 0; k < 5000; k++) {
            size_t off = 0x1000 + 4 * k;
            uint32_t w = (uint32_t{img[off + 1]} << 24) | (uint32_t{img[off]} << 16) |
                         (uint32_t{img[off + 3]} << 8) | img[off + 2];
            sum += w;
            uint32_t r = std::rotl(w, static_cast<int>(w & 31));
            cond = w <= cond ? cond ^ r : cond ^ sum ^ w;
        }
        put_word(0x1000 + 4 * 5000, cond);
    }
    Crc right = reference_crc(img, true);
    Crc wrong = reference_crc(img, false);
    ASSERT_NE(right.crc2, wrong.crc2);  // the case really decides the result
    expect_checksummed(dir, img, right);
    // As computed by the separate implementation of the test above.
    std::vector<uint8_t> written = read_file(dir + "/GAME.V64");
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 0x10, written.begin() + 0x18),
              hex_bytes("00 A2 8F 45 3A 7F 88 9C"));
}

TEST(Sumtik, ShortImageReadsAsZeroPadded) {
    std::string dir = scratch_dir("sumtik_padded");
    // Exactly the header: the range is all zero.
    std::vector<uint8_t> header(0x1000, 0x11);
    expect_checksummed(dir, header, {0xF8CA4DDC, 0x303A4DDC});
    // A range cut off in the middle of a word, and a length unchanged by
    // the run.
    std::vector<uint8_t> img = sample_image(3);
    img.resize(0x1000 + 4 * 1234 + 3);
    expect_checksummed(dir, img, reference_crc(img));
    EXPECT_EQ(read_file(dir + "/GAME.V64").size(), img.size());
}

TEST(Sumtik, ImagesEndingAroundTheRangeEndGiveTheReference) {
    // One byte short of the range takes the zero-padded read; exactly the
    // range and longer images are checksummed straight from the file.
    std::string dir = scratch_dir("sumtik_range_end");
    for (size_t size : {RANGE_END - 1, RANGE_END, RANGE_END + 1, IMAGE_SIZE}) {
        std::vector<uint8_t> img = sample_image(static_cast<uint32_t>(size));
        img.resize(size, 0x5A);
        SCOPED_TRACE(size);
        expect_checksummed(dir, img, reference_crc(img));
        EXPECT_EQ(read_file(dir + "/GAME.V64").size(), size);
    }
}

// --check tells right from wrong checksums against the reference, opens the
// image for reading only and never changes it; the other statuses stay.
TEST(Sumtik, CheckOnlySaysWhetherTheHeaderIsRightAndWritesNothing) {
    std::string dir = scratch_dir("sumtik_check");
    std::vector<uint8_t> right = sample_image(5);
    Crc crc = reference_crc(right);
    std::vector<uint8_t> eight = v64_bytes(crc);
    std::copy(eight.begin(), eight.end(), right.begin() + 0x10);
    std::vector<uint8_t> one_wrong = right;
    one_wrong[0x16] ^= 1;  // CRC2 only
    std::vector<uint8_t> short_right(0x1000, 0x11);
    eight = v64_bytes({0xF8CA4DDC, 0x303A4DDC});
    std::copy(eight.begin(), eight.end(), short_right.begin() + 0x10);
    char sums[32];
    snprintf(sums, sizeof sums, "%08X %08X", crc.crc1, crc.crc2);
    char held[32];
    snprintf(held, sizeof held, "%08X %08X", crc.crc1, crc.crc2 ^ 1);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        int status;
        std::string output;
    } cases[] = {
        {"RIGHT.V64", right, 0, "the boot checksums are right: " + std::string(sums) + "\n"},
        {"WRONG.V64", one_wrong, 1,
         "the boot checksums are wrong: the header holds " + std::string(held) + ", right are " + sums +
             "; run sumtik " + dir + "/WRONG.V64\n"},
        {"SHORT.V64", short_right, 0, "the boot checksums are right: F8CA4DDC 303A4DDC\n"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.file;
        write_file(path, c.bytes);
        chmod(path.c_str(), 0444);  // read-only: nothing needs to write
        ToolResult r = sumtik({"--check", path});
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.output, path + ": " + c.output) << c.file;
        EXPECT_EQ(r.errors, "") << c.file;
        EXPECT_EQ(read_file(path), c.bytes) << c.file;
    }
    std::vector<uint8_t> tiny(100, 0);
    write_file(dir + "/TINY.V64", tiny);
    ToolResult r = sumtik({"--check", dir + "/TINY.V64"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "rom is not big enough, shoult be at least 4096 bytes\n");
    r = sumtik({"--check", dir + "/MISSING.V64"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Error: cannot open rom file [" + dir + "/MISSING.V64]\n");
    r = sumtik({"--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "sumtik: --check needs an image: sumtik --check IMAGE\n");
}

}  // namespace
