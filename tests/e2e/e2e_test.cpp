// End-to-end: a MAIN object and two SUB objects (programs/*.asm) are
// assembled, linked and checksummed by the built tools, then booted in the
// emulator; the program leaves its results in RDRAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_run.h"
#include "tool_run.h"

namespace {

const std::string PROGRAMS = std::string(TEST_SOURCE_DIR) + "/e2e/programs";
constexpr uint32_t MARKER = 0x80300000;
constexpr size_t IMAGE_SIZE = 0x140000;
const std::vector<std::string> TOOLS = {"mixor", "vantor", "sumtik", "START.V64"};

// What main.asm stores from 0x80300004 on, and the word the carry case
// writes at 0x8030FFF0.
const std::vector<uint32_t> RESULT_ADDRESSES = {0x80300004, 0x80300008, 0x8030000C, 0x80300010,
                                                0x80300014, 0x80300018, 0x8030001C, 0x80300020,
                                                0x80300024, 0x8030FFF0};

uint32_t byte_sum(const std::string& s) {
    uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

const std::vector<uint32_t> EXPECTED = {
    10,                       // length of "HELLO, N64", found through the tag
    byte_sum("HELLO, N64"),   // its bytes, summed in a loop of backward and forward branches
    0x48454C4C,               // its first word, "HELL"
    63,                       // 9 * 7: two calls through the absolute procedure address
    3,                        // the MAIN counter after three cross-object calls
    0xABCD,                   // the other SUB's first data word, by name
    0xABCD,                   // the same word, through an XVAR offset
    0x8030FFF0,               // MOVEA of an absolute address whose low half needs the carry
    0x600D,                   // a forward branch skipped the store of 0x0BAD
    0x5A5A,                   // MOVE stored into that address
};

// Builds the image in dir: sources copied in (optionally with CR LF line
// ends), each assembled, then linked in the given order and checksummed.
// Returns the image's path, or "" after reporting the failing step.
std::string build_image(const std::string& dir, const std::vector<std::string>& link_order, bool dos_lines) {
    for (const char* name : {"main", "strings", "counter"}) {
        std::string text = read_text(PROGRAMS + "/" + name + ".asm");
        std::string src = dir + "/" + name + ".asm";
        write_text(src, dos_lines ? crlf(text) : text);
        std::string obj = std::string(name) + ".obj";
        ToolResult r = run_tool(tool_path("mixor"), {src, dir + "/" + obj});
        EXPECT_EQ(r.status, 0) << r.output;
        if (r.status != 0) return "";
    }
    ToolResult link = run_tool(tool_path("vantor"), link_order, dir);
    EXPECT_EQ(link.status, 0) << link.output;
    std::string image = dir + "/MAIN.V64";
    EXPECT_EQ(read_file(image).size(), IMAGE_SIZE) << link.output;
    ToolResult sum = run_tool(tool_path("sumtik"), {image});
    EXPECT_EQ(sum.status, 0) << sum.output;
    if (link.status != 0 || sum.status != 0) return "";
    return image;
}

TEST(EndToEnd, LinkedProgramLeavesItsResultsInRdram) {
    if (!tools_built(TOOLS)) GTEST_SKIP() << "mixor, vantor, sumtik or START.V64 has not been built";
    struct Case {
        const char* what;
        std::vector<std::string> order;
        bool dos_lines;
    };
    // The MAIN object is loaded first wherever it is named; the SUB objects
    // follow in command-line order, so the last case moves them around.
    const std::vector<Case> cases = {
        {"MAIN first", {"main.obj", "strings.obj", "counter.obj"}, false},
        {"CR LF sources, MAIN last", {"counter.obj", "strings.obj", "main.obj"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch_dir(std::string("e2e_") + (c.dos_lines ? "crlf" : "lf"));
        std::string image = build_image(dir, c.order, c.dos_lines);
        ASSERT_FALSE(image.empty());
        if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
        EmulatorRun run = run_in_emulator(image, MARKER, RESULT_ADDRESSES);
        ASSERT_TRUE(run.ran) << run.log;
        EXPECT_TRUE(run.marker_seen) << run.log;
        EXPECT_EQ(run.words, EXPECTED) << run.log;
    }
}

TEST(EndToEnd, LineEndsAndMainPositionDoNotChangeTheImage) {
    if (!tools_built(TOOLS)) GTEST_SKIP() << "mixor, vantor, sumtik or START.V64 has not been built";
    std::string a = build_image(scratch_dir("e2e_same_lf"), {"main.obj", "strings.obj", "counter.obj"}, false);
    std::string b = build_image(scratch_dir("e2e_same_crlf"), {"strings.obj", "main.obj", "counter.obj"}, true);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(read_file(a), read_file(b));
}

// Runs main's body on the runtime library after audio_init(22050), with
// r16 = 0x80300000 (the marker, set after the body); the words at
// addresses as the run ends.
EmulatorRun run_on_runtime(const std::string& name, const std::string& body, const std::vector<uint32_t>& addresses) {
    std::string dir = scratch_dir("e2e_" + name);
    write_text(dir + "/main.asm",
               "        .MAIN\n"
               "PROC main\n"
               "        CALL audio_init\n"
               "        ORI 4,0,22050\n"
               "        LUI 16,$8030\n" +
                   body +
                   "        ORI 8,0,1\n"
                   "        SW 8,0(16)              ; the marker\n"
                   "STOP:   BEQ 0,0,STOP\n"
                   "        NOP\n");
    EmulatorRun run{false, false, {}, ""};
    ToolResult assembled = run_tool(tool_path("mixor"), {"main.asm", "MAIN.OBJ"}, dir);
    std::vector<std::string> link = {"MAIN.OBJ"};
    for (const std::string& o : runtime_objects()) link.push_back(o);
    ToolResult linked = run_tool(tool_path("vantor"), link, dir);
    ToolResult summed = run_tool(tool_path("sumtik"), {dir + "/MAIN.V64"});
    if (assembled.status != 0 || linked.status != 0 || summed.status != 0) {
        run.log = assembled.output + linked.output + summed.output;
        return run;
    }
    return run_in_emulator(dir + "/MAIN.V64", MARKER, addresses);
}

// audio_play cuts a longer buffer at the 262,136 bytes the interface can
// take, rather than keeping the length's low bits: 262,144 and 524,288
// bytes each queue the longest buffer, and with those two queued a third
// call finds the interface full.
TEST(EndToEnd, AudioPlayCutsALongBufferAtTheMostItCanQueue) {
    if (!tools_built(TOOLS) || runtime_objects().empty()) GTEST_SKIP() << "the tools or the runtime are not built";
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    EmulatorRun run = run_on_runtime("audio_cut",
                                     "        LUI 4,$8010             ; the samples: the first frame buffer's zeros\n"
                                     "        LUI 5,$0004             ; 262,144 bytes\n"
                                     "        CALL audio_play\n"
                                     "        ORI 6,16,4              ; in the delay slot: where the answer goes\n"
                                     "        LUI 4,$8010\n"
                                     "        LUI 5,$0008             ; 524,288 bytes\n"
                                     "        CALL audio_play\n"
                                     "        ORI 6,16,8\n"
                                     "        LUI 4,$8010\n"
                                     "        ORI 5,0,8\n"
                                     "        CALL audio_play\n"
                                     "        ORI 6,16,12\n",
                                     {0x80300004, 0x80300008, 0x8030000C});
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, (std::vector<uint32_t>{1, 1, 0})) << run.log;
}

// A frequency of 2^31 Hz or more, whose double does not fit a word, still
// gives the shortest half period, one sample: +1000 and -1000 by turns;
// and 6 bytes are one whole sample, the word behind them left as it was.
TEST(EndToEnd, ToneKeepsToItsWholeWordsAndItsShortestHalfPeriod) {
    if (!tools_built(TOOLS) || runtime_objects().empty()) GTEST_SKIP() << "the tools or the runtime are not built";
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    EmulatorRun run = run_on_runtime("tone_high",
                                     "        ORI 4,16,$0100          ; four samples at 0x80300100\n"
                                     "        ORI 5,0,16\n"
                                     "        LUI 6,$8000             ; 2^31 Hz\n"
                                     "        CALL tone\n"
                                     "        ORI 7,0,1000\n"
                                     "        ORI 4,16,$0200          ; four more at 0x80300200\n"
                                     "        ORI 5,0,16\n"
                                     "        LUI 6,$8000\n"
                                     "        ORI 6,6,1               ; 2^31 + 1 Hz\n"
                                     "        CALL tone\n"
                                     "        ORI 7,0,1000\n"
                                     "        ORI 4,16,$0300          ; 6 bytes at 0x80300300\n"
                                     "        ORI 5,0,6\n"
                                     "        ORI 6,0,441\n"
                                     "        CALL tone\n"
                                     "        ORI 7,0,1000\n",
                                     {0x80300100, 0x80300104, 0x80300108, 0x8030010C, 0x80300200, 0x80300204,
                                      0x80300208, 0x8030020C, 0x80300300, 0x80300304});
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    const uint32_t high = 0x03E803E8, low = 0xFC18FC18;
    EXPECT_EQ(run.words, (std::vector<uint32_t>{high, low, high, low, high, low, high, low, high, 0})) << run.log;
}

// The sample of examples/: eight bars of 30 lines on a 320 x 240 screen of
// 16-bit pixels (5 bits red, green, blue, 1 opaque bit) at 0x80100000,
// drawn by the runtime library.
TEST(Example, ColourBarsAreDrawn) {
#ifndef EXAMPLE_IMAGE
    GTEST_SKIP() << "the sample image is not built (it needs mixor, vantor and sumtik)";
#else
    ASSERT_EQ(read_file(EXAMPLE_IMAGE).size(), IMAGE_SIZE);
    if (!emulator_available()) GTEST_SKIP() << "the mupen64plus core is not available";
    const uint32_t R = 0xF800, G = 0x07C0, B = 0x003E, OPAQUE = 1;
    const uint32_t bars[8] = {R | G | B, R | G, G | B, G, R | B, R, B, 0};
    constexpr uint32_t FRAME = 0x80100000, LINE = 320 * 2, BAR = 30 * LINE;
    std::vector<uint32_t> addresses, expected;
    for (uint32_t i = 0; i < 8; i++) {
        uint32_t pixel = bars[i] | OPAQUE;
        // The first and the last word of every bar.
        for (uint32_t a : {FRAME + i * BAR, FRAME + (i + 1) * BAR - 4}) {
            addresses.push_back(a);
            expected.push_back(pixel << 16 | pixel);
        }
    }
    addresses.push_back(0xA4400004);  // the video interface shows that frame buffer
    expected.push_back(0x00100000);
    EmulatorRun run = run_in_emulator(EXAMPLE_IMAGE, MARKER, addresses);
    ASSERT_TRUE(run.ran) << run.log;
    EXPECT_TRUE(run.marker_seen) << run.log;
    EXPECT_EQ(run.words, expected) << run.log;
#endif
}

}  // namespace
