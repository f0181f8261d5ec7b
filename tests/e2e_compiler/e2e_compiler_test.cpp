// End to end: programs in the C-like language (programs/*.c) are compiled,
// linked with the assembly helpers (programs/helpers.asm), checksummed and
// booted in the emulator. Each program stores its results at 0x80300004 on
// and sets the marker word at 0x80300000 when it is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_run.h"
#include "tool_run.h"

namespace {

const std::string PROGRAMS = std::string(TEST_SOURCE_DIR) + "/e2e_compiler/programs";
constexpr uint32_t MARKER = 0x80300000;
constexpr uint32_t OUT = 0x80300004;
constexpr uint32_t SEEN = 0x80300400;
const std::vector<std::string> TOOLS = {"karvel", "mixor", "vantor", "sumtik", "START.V64"};

bool run_step(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
    ToolResult r = run_tool(tool_path(tool), args, dir);
    EXPECT_EQ(r.status, 0) << tool << ":\n" << r.output;
    return r.status == 0;
}

// Compiles c_path, assembles asm_path and links them with the runtime
// library into GAME.V64 in a fresh directory; "" after a failing step
// (reported).
std::string build_image(const std::string& name, const std::string& c_path, const std::string& asm_path) {
    std::string dir = scratch_dir("e2e_compiler_" + name);
    write_text(dir + "/GAME.C", read_text(c_path));
    write_text(dir + "/HELP.ASM", read_text(asm_path));
    if (!run_step("karvel", {"GAME.C", "GAME.OBJ"}, dir)) return "";
    if (!run_step("mixor", {"HELP.ASM", "HELP.OBJ"}, dir)) return "";
    std::vector<std::string> objects{"GAME.OBJ", "HELP.OBJ"};
    for (const std::string& o : runtime_objects()) objects.push_back(o);
    if (!run_step("vantor", objects, dir)) return "";
    if (!run_step("sumtik", {"GAME.V64"}, dir)) return "";
    return dir + "/GAME.V64";
}

std::vector<uint32_t> from(uint32_t base, size_t count) {
    std::vector<uint32_t> a;
    for (size_t i = 0; i < count; i++) a.push_back(base + 4 * static_cast<uint32_t>(i));
    return a;
}

// Builds and runs programs/<name>.c; the words at addresses once it is done.
void expect_results(const std::string& name, const std::vector<uint32_t>& addresses,
                    const std::vector<uint32_t>& expected) {
    if (!tools_built(TOOLS)) GTEST_SKIP() << "karvel, mixor, vantor, sumtik or START.V64 has not been built";
    std::string image = build_image(name, PROGRAMS + "/" + name + ".c", PROGRAMS + "/helpers.asm");
    ASSERT_FALSE(image.empty());
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    EmulatorRun run = run_in_emulator(image, MARKER, addresses);
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, expected) << run.log;
}

uint32_t minus(uint32_t v) { return 0u - v; }

TEST(CompiledEndToEnd, IntroductoryExample) {
    // 1, 3, 9, 27, 81, 243: add(count, 2) makes count three times larger.
    expect_results("example", from(OUT, 3), {243, 243, 0});
}

TEST(CompiledEndToEnd, SixArgumentsAndAStringLiteral) {
    std::vector<uint32_t> addresses = from(OUT, 3);
    for (uint32_t a : from(SEEN, 8)) addresses.push_back(a);
    expect_results("calls", addresses,
                   {21, 56, minus(1),                    // sum_six's parameters, the last two from the stack
                    11, 22, 33, 44, 55, 66,              // record_six saw a0 to a3, 16(sp) and 20(sp)
                    10, 0x48454C4C});                    // "HELLO, N64": its length and "HELL"
}

TEST(CompiledEndToEnd, ElementSizesScaleTheIndex) {
    std::vector<uint32_t> addresses = from(OUT, 5);
    for (uint32_t a : {0x80300108u, 0x80300210u, 0x80300320u}) addresses.push_back(a);
    expect_results("arrays", addresses, {123, 0x80300308, 0x80300206, 42, 82, 1, 2, 3});
}

TEST(CompiledEndToEnd, ShiftsDivisionAndComparisons) {
    expect_results("operators", from(OUT, 16),
                   {4, 8, 14, minus(14), 15, 1, 0, 1, 1, 14, 14, 1, 8, 10, 24, 39995});
}

TEST(CompiledEndToEnd, IfBlocksAndGotoAcrossProcedures) {
    expect_results("control", from(OUT, 8), {1, 0, 7, 0, 8, 10, 6, 0});
}

TEST(CompiledEndToEnd, CompoundAssignments) {
    expect_results("compound", from(OUT, 9), {15, 12, 36, 9, minus(1), 30, minus(5), 1, 3});
}

TEST(CompiledEndToEnd, LineEndsDoNotChangeTheImage) {
    if (!tools_built(TOOLS)) GTEST_SKIP() << "karvel, mixor, vantor, sumtik or START.V64 has not been built";
    std::string lf = build_image("lines_lf", PROGRAMS + "/calls.c", PROGRAMS + "/helpers.asm");
    std::string dir = scratch_dir("e2e_compiler_crlf_source");
    write_text(dir + "/calls.c", crlf(read_text(PROGRAMS + "/calls.c")));
    std::string cr = build_image("lines_crlf", dir + "/calls.c", PROGRAMS + "/helpers.asm");
    ASSERT_FALSE(lf.empty());
    ASSERT_FALSE(cr.empty());
    EXPECT_EQ(read_file(lf), read_file(cr));
}

// The sample of examples/compiled/: a checkerboard of 40 x 40 pixel squares
// on a 320 x 240 screen of 32-bit pixels at 0x80100000, drawn by the runtime.
TEST(CompiledExample, CheckerboardIsDrawn) {
    if (!tools_built(TOOLS)) GTEST_SKIP() << "karvel, mixor, vantor, sumtik or START.V64 has not been built";
    std::string image = build_image("checker", std::string(EXAMPLES_DIR) + "/compiled/checker.c",
                                    std::string(EXAMPLES_DIR) + "/compiled/video.asm");
    ASSERT_FALSE(image.empty());
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    const uint32_t LIGHT = 0xFFFF00FF, DARK = 0x0000FFFF;  // a yellow or a blue pixel
    constexpr uint32_t FRAME = 0x80100000, LINE = 320 * 4;
    std::vector<uint32_t> addresses, expected;
    for (uint32_t row = 0; row < 6; row++)
        for (uint32_t col = 0; col < 8; col++) {
            // The first and the last pixel of each square.
            uint32_t first = FRAME + row * 40 * LINE + col * 160;
            uint32_t colour = (row + col) % 2 ? LIGHT : DARK;
            addresses.push_back(first);
            addresses.push_back(first + 39 * LINE + 156);
            expected.push_back(colour);
            expected.push_back(colour);
        }
    addresses.push_back(0xA4400004);  // the video interface shows that frame buffer
    expected.push_back(0x00100000);
    EmulatorRun run = run_in_emulator(image, MARKER, addresses);
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, expected) << run.log;
}

}  // namespace
