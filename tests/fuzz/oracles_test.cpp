// Each check of the fuzz targets stops the run on a small broken case, and
// lets the sound case through.
#include <gtest/gtest.h>

#include "objfmt.h"
#include "oracles.h"

namespace {

// kind S, PROCS: "go" = 4, CALLS: a 32-byte name without NUL = 1,
// VARS and SEEKS empty, no FIXUPS, code 00 00 00 01.
std::string sound_object() {
    std::string o = "S";
    o += std::string("\0\1go\0\0\0\0\4", 9);
    o += std::string("\0\1", 2) + std::string(32, 'n') + std::string("\0\0\0\1", 4);
    o += std::string("\0\0\0\0\0\0", 6);
    o += std::string("\0\0\0\4\0\0\0\1", 8);
    return o;
}

ToolResult done(int status, const std::string& out = "", const std::string& err = "") {
    ToolResult r;
    r.status = status;
    r.out = out;
    r.err = err;
    return r;
}

std::string boot_image() {
    std::string boot(4096, '\0');
    for (size_t i = 0; i < boot.size(); i++) boot[i] = static_cast<char>(i * 7);
    return boot;
}

std::string linked_image(const std::string& boot) {
    std::string image = boot + std::string(0x140000 - 4096, '\xFF');
    image[8] = 0x20;
    image[9] = static_cast<char>(0x80);
    image[10] = 0;
    image[11] = 0;
    return image;
}

TEST(ObjectReader, ReadsToTheEndAndWritesTheSameBytes) {
    ObjectFile o;
    std::string why;
    ASSERT_TRUE(read_object_bytes(sound_object(), &o, &why)) << why;
    EXPECT_EQ(o.tables[1][0].name, std::string(32, 'n'));
    EXPECT_FALSE(o.tables[1][0].terminated);
    EXPECT_EQ(write_object_bytes(o), sound_object());
}

TEST(ObjectReader, NamesWhatIsWrong) {
    const std::string full = sound_object();
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "no kind byte"},
        {full.substr(0, 2), "table count cut off"},
        {full.substr(0, 8), "link record cut off"},
        {full.substr(0, full.size() - 1), "code cut off"},
        {full + "x", "bytes after the code"},
        {full.substr(0, full.size() - 8) + std::string("\xFF\xFF\xFF\xFF", 4), "code length beyond the end of the file"},
    };
    for (const Case& c : cases) {
        ObjectFile o;
        std::string why;
        EXPECT_FALSE(read_object_bytes(c.bytes, &o, &why)) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

using FuzzChecks = ::testing::Test;

TEST(FuzzChecks, CompileOutcome) {
    const std::string object = sound_object();
    check_compile_outcome("mixor", done(0, "\t0 error(s)\n"), &object);
    check_compile_outcome("mixor", done(1, "\t2 error(s)\n"), nullptr);
    EXPECT_DEATH(check_compile_outcome("mixor", done(0), nullptr), "fuzz check failed: mixor: exit status 0 but no object");
    EXPECT_DEATH(check_compile_outcome("mixor", done(1), &object), "exit status 1 but an object written");
    EXPECT_DEATH(check_compile_outcome("mixor", done(2), nullptr), "exit status 2, not 0 or 1");
    EXPECT_DEATH(check_compile_outcome("karvel", done(0, "\t3 error(s)\n"), &object), "errors reported but exit status 0");
    EXPECT_DEATH(check_compile_outcome("karvel", done(0, "", "a.c:3: error: x\n"), &object),
                 "errors reported but exit status 0");
    const std::string longer = object + "?";
    EXPECT_DEATH(check_compile_outcome("mixor", done(0), &longer), "does not read the object to its exact end: bytes after");
    std::string kind = object;
    kind[0] = 'X';
    EXPECT_DEATH(check_compile_outcome("mixor", done(0), &kind), "kind byte 0x58 is neither M nor S");
}

TEST(FuzzChecks, LineEndsAgree) {
    const std::string a = sound_object(), b = a + "!";
    check_line_ends_agree("mixor", done(0, "x"), &a, done(0, "x"), &a);
    check_line_ends_agree("mixor", done(1, "x"), nullptr, done(1, "x"), nullptr);
    EXPECT_DEATH(check_line_ends_agree("mixor", done(0), &a, done(1), nullptr), "exit status 0 with LF line ends, 1 with CR LF");
    EXPECT_DEATH(check_line_ends_agree("mixor", done(1, "Line 2"), nullptr, done(1, "Line 3"), nullptr),
                 "console text differs");
    EXPECT_DEATH(check_line_ends_agree("karvel", done(1, "", "a"), nullptr, done(1, "", "b"), nullptr), "stderr differs");
    EXPECT_DEATH(check_line_ends_agree("karvel", done(0), &a, done(0), &b), "the objects differ");
    EXPECT_DEATH(check_line_ends_agree("karvel", done(0), nullptr, done(0), &b), "an object written with CR LF line ends only");
}

TEST(FuzzChecks, LinkOutcome) {
    const std::string boot = boot_image();
    const std::string image = linked_image(boot);
    check_link_outcome(done(0, "\n0 error(s)\n"), &image, boot);
    check_link_outcome(done(1, "\n1 error(s)\n"), nullptr, boot);
    EXPECT_DEATH(check_link_outcome(done(1), &image, boot), "exit status 1 but an image written");
    EXPECT_DEATH(check_link_outcome(done(0), nullptr, boot), "exit status 0 but no image");
    EXPECT_DEATH(check_link_outcome(done(0, "\n2 error(s)\n"), &image, boot), "errors reported but exit status 0");
    const std::string short_image = image.substr(1);
    EXPECT_DEATH(check_link_outcome(done(0), &short_image, boot), "image of 1310719 bytes, not 0x140000");
    std::string address = image;
    address[9] = 0;
    EXPECT_DEATH(check_link_outcome(done(0), &address, boot), "image byte 9 is 0x00, the boot image gives 0x80");
    std::string body = image;
    body[4095] ^= 1;
    EXPECT_DEATH(check_link_outcome(done(0), &body, boot), "image byte 4095");
}

TEST(FuzzChecks, ChecksumRuns) {
    const std::string image(8192, 'a');
    std::string summed = image;
    summed.replace(16, 8, "12345678");
    check_checksum_runs(image, done(0), summed, done(0), summed);
    const std::string tiny(4095, 'a');
    check_checksum_runs(tiny, done(255), tiny, done(255), tiny);
    // Any byte from 0x20 up is text, with a line end: refused as a source.
    const std::string text = "\x37\xda\x80\xff\xff\x09\x0d\xff";
    check_checksum_runs(text, done(1), text, done(1), text);
    EXPECT_DEATH(check_checksum_runs(text, done(255), text, done(255), text), "a text file of 8 bytes, exit status 255, not 1");
    // No line end, but its checksums hold a line feed: refused as text too.
    const std::string blank(4200, '\xff');
    check_checksum_runs(blank, done(1), blank, done(1), blank);
    EXPECT_DEATH(check_checksum_runs(blank, done(0), blank, done(0), blank),
                 "a text file of 4200 bytes, exit status 0, not 1");
    const std::string object = std::string("M") + std::string(14, '\0');  // an empty MAIN object
    check_checksum_runs(object, done(1), object, done(1), object);
    EXPECT_DEATH(check_checksum_runs(object, done(255), object, done(255), object),
                 "an object file of 15 bytes, exit status 255, not 1");

    std::string outside = summed;
    outside[24] = 'z';
    EXPECT_DEATH(check_checksum_runs(image, done(0), outside, done(0), outside), "byte 24 changed, outside the eight");
    std::string again = summed;
    again[16] = '9';
    EXPECT_DEATH(check_checksum_runs(image, done(0), summed, done(0), again), "the second run changed the image again");
    EXPECT_DEATH(check_checksum_runs(image, done(0), summed, done(1), summed), "exit status 0 on the first run, 1 on the second");
    EXPECT_DEATH(check_checksum_runs(tiny, done(0), tiny, done(0), tiny), "image of 4095 bytes, exit status 0, not 255");
    std::string touched = tiny;
    touched[16] = 'b';
    EXPECT_DEATH(check_checksum_runs(tiny, done(255), touched, done(255), touched), "an image of 4095 bytes was changed");
    EXPECT_DEATH(check_checksum_runs(image, done(0), summed + "x", done(0), summed + "x"), "grew or shrank");
}

TEST(FuzzChecks, FolderAndPages) {
    check_folder("mixor", {"OUT.OBJ", "SRC.ASM"}, {"OUT.OBJ", "SRC.ASM"});
    check_pages_freed("mixor", 0);
    EXPECT_DEATH(check_folder("mixor", {"OUT.OBJ.tmpAb12Cd", "SRC.ASM"}, {"SRC.ASM"}),
                 "the folder holds \\[ OUT.OBJ.tmpAb12Cd SRC.ASM \\] after the run, expected \\[ SRC.ASM \\]");
    EXPECT_DEATH(check_pages_freed("vantor", 2), "vantor: 2 page store allocations left");
}

}  // namespace
