// The emulator harness and the open boot image: the harness boots images
// and reports RDRAM words; make_boot_image writes the boot image's header
// and code; the START.V64 built from boot.asm boots a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "objfmt.h"
#include "tool_run.h"

namespace {

// The boot code of boot.asm as GNU as assembles its equivalent (below),
// one word per instruction.
const std::vector<uint32_t> BOOT_WORDS = {
    0x3C08B000, 0x8D090008, 0x3C0AA460, 0x3C0B1FFF, 0x356BFFFF, 0x012B6024, 0xAD4C0000, 0x3C0C1000,
    0x358C1000, 0xAD4C0004, 0x3C0C000F, 0x358CFFFF, 0xAD4C000C, 0x8D4D0010, 0x31AD0003, 0x15A0FFFD,
    0x00000000, 0x3C08B000, 0x35080800, 0x3C0CA000, 0x358C0400, 0x3C0DB000, 0x35AD1000, 0x8D0A0000,
    0xAD8A0000, 0x25080004, 0x150DFFFC, 0x258C0004, 0x3C08B000, 0x3C0CA000, 0x340D0010, 0x8D0A0800,
    0xAD8A0000, 0xAD8A0080, 0xAD8A0180, 0x25080004, 0x25ADFFFC, 0x15A0FFF9, 0x258C0004, 0x01200008,
    0x00000000};

const char* const BOOT_EQUIVALENT =
    " .set noreorder\n .set noat\n"
    " lui $8,0xB000\n lw $9,8($8)\n lui $10,0xA460\n"
    " lui $11,0x1FFF\n ori $11,$11,0xFFFF\n and $12,$9,$11\n sw $12,0($10)\n"
    " lui $12,0x1000\n ori $12,$12,0x1000\n sw $12,4($10)\n"
    " lui $12,0x000F\n ori $12,$12,0xFFFF\n sw $12,12($10)\n"
    "wait:\n lw $13,16($10)\n andi $13,$13,3\n bne $13,$0,wait\n nop\n"
    " lui $8,0xB000\n ori $8,$8,0x0800\n lui $12,0xA000\n ori $12,$12,0x0400\n"
    " lui $13,0xB000\n ori $13,$13,0x1000\n"
    "copy:\n lw $10,0($8)\n sw $10,0($12)\n addiu $8,$8,4\n bne $8,$13,copy\n addiu $12,$12,4\n"
    " lui $8,0xB000\n lui $12,0xA000\n ori $13,$0,16\n"
    "vector:\n lw $10,0x800($8)\n sw $10,0($12)\n sw $10,0x80($12)\n sw $10,0x180($12)\n"
    " addiu $8,$8,4\n addiu $13,$13,-4\n bne $13,$0,vector\n addiu $12,$12,4\n"
    " jr $9\n nop\n";

// Exception handler code for the wrapper's tests: anything that must land
// at offset 0x800.
const std::vector<uint32_t> HANDLER_WORDS = {0x3C1A8000, 0x375A0410, 0x03400008, 0x00000000, 0x1000FFFF};

// A position-independent program: stores 0x2A at 0x80300004 and 0xDEADBEEF
// at 0x80300008, then 1 at the marker 0x80300000, then spins.
const std::vector<uint32_t> PROGRAM = {0x3C088030, 0x3409002A, 0xAD090004, 0x3C09DEAD, 0x3529BEEF,
                                       0xAD090008, 0x34090001, 0xAD090000, 0x1000FFFF, 0x00000000};
// The same without the marker store: spins with the marker still zero.
const std::vector<uint32_t> SILENT = {0x3C088030, 0x3409002A, 0xAD090004, 0x1000FFFF, 0x00000000};

constexpr uint32_t MARKER = 0x80300000;

void put_v64_word(std::vector<uint8_t>& v64, size_t off, uint32_t w) {
    v64[off] = static_cast<uint8_t>(w >> 16);
    v64[off + 1] = static_cast<uint8_t>(w >> 24);
    v64[off + 2] = static_cast<uint8_t>(w);
    v64[off + 3] = static_cast<uint8_t>(w >> 8);
}
uint32_t v64_word(const std::vector<uint8_t>& v64, size_t off) {
    return (uint32_t{v64[off + 1]} << 24) | (uint32_t{v64[off]} << 16) | (uint32_t{v64[off + 3]} << 8) |
           v64[off + 2];
}

std::vector<uint8_t> code_bytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); i++) store_be32(bytes.data() + 4 * i, words[i]);
    return bytes;
}

// Writes an object file with the given code and record counts.
void write_object(const std::string& path, const std::vector<uint8_t>& code, uint16_t calls = 0,
                  uint16_t seeks = 0, size_t cut = 0) {
    std::string tmp = path + ".full";
    FILE* f = fopen(tmp.c_str(), "wb");
    write_kind(f, OBJ_KIND_SUB);
    write_count(f, 1);
    write_link_record(f, "boot", 0);
    write_count(f, calls);
    for (uint16_t i = 0; i < calls; i++) write_link_record(f, "main", 0);
    write_count(f, 0);
    write_count(f, seeks);
    for (uint16_t i = 0; i < seeks; i++) write_link_record(f, "count", 0);
    write_count(f, 0);
    write_code(f, static_cast<uint32_t>(code.size()), code.data());
    fclose(f);
    std::vector<uint8_t> bytes = read_file(tmp);
    bytes.resize(bytes.size() - cut);
    write_file(path, bytes);
    std::remove(tmp.c_str());
}

// A boot image made by make_boot_image from the given boot code and
// exception handler (the test's own, or the object the build made).
std::vector<uint8_t> make_boot(const std::string& dir, const std::vector<uint32_t>& code,
                               const std::string& handler_object = "") {
    write_object(dir + "/BOOT.OBJ", code_bytes(code));
    std::string handler = handler_object;
    if (handler.empty()) {
        handler = dir + "/EXCEPTION.OBJ";
        write_object(handler, code_bytes(HANDLER_WORDS));
    }
    ToolResult r = run_tool(MAKE_BOOT_IMAGE, {dir + "/BOOT.OBJ", handler, dir + "/START.V64"});
    EXPECT_EQ(r.status, 0) << r.output;
    return read_file(dir + "/START.V64");
}

// A cartridge image: the boot image, the program at cartridge offset
// 0x1000, 0xFF fill up to 0x140000 bytes.
std::string cartridge(const std::string& dir, const std::vector<uint8_t>& boot,
                      const std::vector<uint32_t>& program, uint32_t boot_address = 0x80200000) {
    std::vector<uint8_t> img(0x140000, 0xFF);
    std::copy(boot.begin(), boot.begin() + 0x1000, img.begin());
    put_v64_word(img, 8, boot_address);
    for (size_t i = 0; i < program.size(); i++) put_v64_word(img, 0x1000 + 4 * i, program[i]);
    std::string path = dir + "/GAME.V64";
    write_file(path, img);
    return path;
}

bool have_binutils() {
    return file_exists("/usr/bin/mips-linux-gnu-as") && file_exists("/usr/bin/mips-linux-gnu-objcopy");
}

TEST(BootImageTool, WritesHeaderAndCodeInV64Order) {
    std::string dir = scratch_dir("boot_tool_header");
    std::vector<uint8_t> boot = make_boot(dir, BOOT_WORDS);
    ASSERT_EQ(boot.size(), 4096u);
    // Header words 0, 4, 8, 0x0C, the zero checksums, the name.
    EXPECT_EQ(std::vector<uint8_t>(boot.begin(), boot.begin() + 0x18),
              hex_bytes("37 80 40 12 00 00 0F 00 20 80 00 00 00 00 44 14 00 00 00 00 00 00 00 00"));
    std::vector<uint8_t> name(boot.begin() + 0x20, boot.begin() + 0x34);
    for (size_t i = 0; i < name.size(); i += 2) std::swap(name[i], name[i + 1]);
    EXPECT_EQ(std::string(name.begin(), name.end()), "OPEN BOOT           ");
    for (size_t i = 0; i < BOOT_WORDS.size(); i++) EXPECT_EQ(v64_word(boot, 0x40 + 4 * i), BOOT_WORDS[i]) << i;
    for (size_t i = 0; i < HANDLER_WORDS.size(); i++) EXPECT_EQ(v64_word(boot, 0x800 + 4 * i), HANDLER_WORDS[i]) << i;
    for (size_t i = 0x40 + 4 * BOOT_WORDS.size(); i < 0x800; i++) ASSERT_EQ(boot[i], 0) << i;
    for (size_t i = 0x800 + 4 * HANDLER_WORDS.size(); i < boot.size(); i++) ASSERT_EQ(boot[i], 0) << i;
    for (size_t i : {0x18, 0x1C, 0x34, 0x38, 0x3C}) EXPECT_EQ(v64_word(boot, i), 0u) << i;
}

TEST(BootImageTool, RefusesCodeThatNeedsLinkingOrDoesNotFit) {
    std::string dir = scratch_dir("boot_tool_errors");
    std::string obj = dir + "/BOOT.OBJ", handler = dir + "/EXCEPTION.OBJ", out = dir + "/START.V64";
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint16_t calls, seeks;
        size_t cut;
        const char* message;
    };
    std::vector<Case> cases = {
        {"a call", code_bytes(BOOT_WORDS), 1, 0, 0, "boot code must not call procedures or reference variables"},
        {"a variable", code_bytes(BOOT_WORDS), 0, 1, 0, "boot code must not call procedures or reference variables"},
        {"too long", std::vector<uint8_t>(1985, 0), 0, 0, 0, "boot code is longer than 1984 bytes"},
        {"longer than the boot image", std::vector<uint8_t>(5000, 0), 0, 0, 0, "boot code is longer than 1984 bytes"},
        {"truncated code", code_bytes(BOOT_WORDS), 0, 0, 1, "the object file ends early"},
        {"truncated tables", {}, 0, 0, 6, "the object file ends early"},
    };
    // Each case as the boot code, then as the exception handler (which has
    // room for 1536 bytes: it runs at 0x80000400, its record is at 0xA00).
    for (bool as_handler : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> code = c.code;
            if (as_handler && c.code.size() == 1985) code.resize(1537);
            write_object(as_handler ? handler : obj, code, c.calls, c.seeks, c.cut);
            write_object(as_handler ? obj : handler, code_bytes(HANDLER_WORDS));
            ToolResult r = run_tool(MAKE_BOOT_IMAGE, {obj, handler, out});
            std::string message = as_handler && code.size() > 1536 ? "the exception handler is longer than 1536 bytes"
                                                                     : c.message;
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.output, "make_boot_image: " + (as_handler ? handler : obj) + ": " + message + "\n") << c.what;
            EXPECT_FALSE(file_exists(out)) << c.what;
        }
    }
    // Exactly 1984 bytes of boot code and 1536 of the handler still fit.
    write_object(obj, std::vector<uint8_t>(1984, 0));
    write_object(handler, std::vector<uint8_t>(1536, 0));
    EXPECT_EQ(run_tool(MAKE_BOOT_IMAGE, {obj, handler, out}).status, 0);
    EXPECT_EQ(read_file(out).size(), 4096u);
}

TEST(Emulator, ReportsWordsOnceTheMarkerIsSet) {
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    std::string dir = scratch_dir("emulator_marker");
    std::string image = cartridge(dir, make_boot(dir, BOOT_WORDS), PROGRAM);
    EmulatorRun run = run_in_emulator(image, MARKER, {0x80300004, 0x80300008, 0xA0300004, MARKER});
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, (std::vector<uint32_t>{0x2A, 0xDEADBEEF, 0x2A, 1})) << run.log;
}

TEST(Emulator, MarkerNeverSetEndsAtTheTimeLimit) {
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    std::string dir = scratch_dir("emulator_timeout");
    std::string image = cartridge(dir, make_boot(dir, BOOT_WORDS), SILENT);
    EmulatorRun run = run_in_emulator(image, MARKER, {0x80300004, MARKER}, 500);
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_FALSE(run.marker_seen);
    // The words are still read: the program got as far as its first store.
    EXPECT_EQ(run.words, (std::vector<uint32_t>{0x2A, 0})) << run.log;
}

TEST(Emulator, MissingImageDoesNotRun) {
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    std::string dir = scratch_dir("emulator_missing");
    EmulatorRun run = run_in_emulator(dir + "/NONE.V64", MARKER, {MARKER});
    EXPECT_FALSE(run.ran);
    EXPECT_FALSE(run.marker_seen);
    EXPECT_TRUE(run.words.empty());
}

TEST(Emulator, BootCodeHonoursTheCartridgesBootAddress) {
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    // The program is copied to, and started at, whatever address the
    // cartridge header names: here it leaves its own address behind too.
    std::string dir = scratch_dir("emulator_boot_address");
    std::vector<uint32_t> program = PROGRAM;
    std::string image = cartridge(dir, make_boot(dir, BOOT_WORDS), program, 0x80100000);
    EmulatorRun run = run_in_emulator(image, MARKER, {0x80300004, 0x80100000, 0x80100024, 0x80200000});
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, (std::vector<uint32_t>{0x2A, PROGRAM[0], PROGRAM[9], 0})) << run.log;
}

// The START.V64 of the build: its code is boot.asm as assembled by mixor.
class OpenBootImage : public ::testing::Test {
protected:
    void SetUp() override {
        path = tool_path("START.V64");
        if (!file_exists(path)) GTEST_SKIP() << "START.V64 has not been built (it needs mixor)";
        boot = read_file(path);
    }
    std::string path;
    std::vector<uint8_t> boot;
};

TEST_F(OpenBootImage, MatchesTheWrapperAndGnuAssembly) {
    std::string dir = scratch_dir("open_boot_gnu");
    ASSERT_EQ(boot.size(), 4096u);
    EXPECT_EQ(boot, make_boot(dir, BOOT_WORDS, BOOT_EXCEPTION_OBJ));
    if (!have_binutils()) GTEST_SKIP() << "binutils-mips-linux-gnu is not installed";
    write_text(dir + "/boot.s", BOOT_EQUIVALENT);
    ASSERT_EQ(run_tool("/usr/bin/mips-linux-gnu-as", {"-EB", "-mips3", "-o", dir + "/boot.o", dir + "/boot.s"}).status, 0);
    ASSERT_EQ(run_tool("/usr/bin/mips-linux-gnu-objcopy",
                       {"-O", "binary", "-j", ".text", dir + "/boot.o", dir + "/boot.bin"})
                  .status,
              0);
    std::vector<uint8_t> gnu = read_file(dir + "/boot.bin");
    ASSERT_GE(gnu.size(), 4 * BOOT_WORDS.size());
    for (size_t i = 0; i < BOOT_WORDS.size(); i++) EXPECT_EQ(v64_word(boot, 0x40 + 4 * i), word_at(gnu, 4 * i)) << i;
}

TEST_F(OpenBootImage, BootsAProgram) {
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    std::string dir = scratch_dir("open_boot_run");
    EmulatorRun run = run_in_emulator(cartridge(dir, boot, PROGRAM), MARKER, {0x80300004, 0x80300008});
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, (std::vector<uint32_t>{0x2A, 0xDEADBEEF})) << run.log;
}

}  // namespace
