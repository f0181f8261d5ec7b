// What keeps a run from passing falsely (the default frame limit,
// --require-exit, wrong boot checksums) and names in place of addresses
// through the map vantor writes beside the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

const std::string DEFAULT_LIMIT =
    "n64run: stopped at the default limit of 60 frames; give --frames or --until, or end the program with "
    "test_exit\n";

// Ends the run with test_exit(5) once it has counted 90 frames: later than
// the default limit.
const std::string& late_exit() {
    static const std::string image = build_source("late",
                                                  "extern u32 count;\n"
                                                  "void main() {\n"
                                                  "    video_init(0);\n"
                                                  "    count = 0;\n"
                                                  "frame:\n"
                                                  "    wait_vblank();\n"
                                                  "    count += 1;\n"
                                                  "    if (count < 90) {\n"
                                                  "        goto frame;\n"
                                                  "    }\n"
                                                  "    test_exit(5);\n"
                                                  "}\n");
    return image;
}

TEST(N64RunFalsePasses, ARunThatEndsWithoutTestExitSaysSo) {
    NEED_EMULATOR();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errors;
    } cases[] = {
        {{}, 0, DEFAULT_LIMIT},
        {{"--require-exit"}, 1, DEFAULT_LIMIT},
        {{"--frames", "120"}, 5, ""},
        {{"--frames", "120", "--require-exit"}, 5, ""},
        {{"--frames", "30"}, 0, ""},
        {{"--frames", "30", "--require-exit"}, 1,
         "n64run: the run ended after 30 frames without test_exit (--require-exit)\n"},
        {{"--until", "0x80300000=10"}, 0, ""},
        {{"--until", "0x80300000=10", "--require-exit"}, 1,
         "n64run: the run ended by --until without test_exit (--require-exit)\n"},
        // A failed expectation comes first and still fails the run.
        {{"--expect", "0x80300000=1"}, 1, "n64run: expected 0x80300000=0x00000001, found 0x0000003B\n" + DEFAULT_LIMIT},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(late_exit());
        ToolResult r = run(args);
        std::string shown = c.args.empty() ? "(none)" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.errors, c.errors) << shown;
    }
    // A program that ends the run itself passes --require-exit.
    std::string early = build_source("early", "void main() {\n    test_exit(0);\n}\n");
    ToolResult r = run({"--require-exit", early});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
}

TEST(N64RunFalsePasses, AnImageWithoutItsChecksumsIsWarnedAbout) {
    NEED_EMULATOR();
    std::string early = build_source("unsummed", "void main() {\n    test_exit(0);\n}\n");
    ToolResult r = run({early});
    EXPECT_EQ(r.errors, "");
    // The image as vantor leaves it before sumtik: header words 0x10 to 0x17
    // are START.V64's.
    std::vector<uint8_t> image = read_file(early);
    std::vector<uint8_t> boot = read_file(tool_path("START.V64"));
    std::copy(boot.begin() + 0x10, boot.begin() + 0x18, image.begin() + 0x10);
    std::string path = scratch_dir("n64run_unsummed") + "/GAME.V64";
    write_file(path, image);
    r = run({path});
    EXPECT_EQ(r.status, 0);  // a warning, not a failure
    EXPECT_EQ(r.errors, "n64run: warning: " + path + " has wrong boot checksums (a console would not start it): run sumtik\n");
}

// count.c and places.asm: count (0x80300000) counts frames, record
// (0x80300100) holds i * 0x11111111, and i, a variable in the image, ends
// at 10.
const std::string& counter() {
    static const std::string image = build_program("count", {"count.c", "places.asm"});
    return image;
}

TEST(N64RunSymbols, NamesAndOffsetsStandForTheirAddresses) {
    NEED_EMULATOR();
    ToolResult by_name = run({"--until", "count=5", "--expect", "record+4=0x11111111", "--expect", "i=10",
                              "--dump", "record+0x8:2", "--dump", "count:1", counter()});
    EXPECT_EQ(by_name.status, 0) << by_name.errors;
    EXPECT_EQ(by_name.errors, "");
    EXPECT_EQ(by_name.output, "80300108: 22222222 33333333\n80300000: 00000005\n");
    // A failing expectation shows the address the name stands for.
    ToolResult r = run({"--frames", "3", "--expect", "record+8=1", counter()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "n64run: expected 0x80300108=0x00000001, found 0x22222222\n");
    // --symbols names the map when it is not beside the image.
    std::string dir = scratch_dir("n64run_symbols_elsewhere");
    write_file(dir + "/GAME.V64", read_file(counter()));
    std::string map = counter().substr(0, counter().size() - 4) + ".map";
    r = run({"--symbols", map, "--until", "count=3", "--dump", "count:1", dir + "/GAME.V64"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "80300000: 00000003\n");
    // Without a map, names are a usage error; numbers still work.
    r = run({"--expect", "count=1", dir + "/GAME.V64"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "n64run: 'count' is a name, but there is no symbol map (" + dir +
                            "/GAME.map does not exist; give --symbols MAP)\nUsage: n64run [options] IMAGE\n");
    // A map beside the image that is not one is passed over when no name
    // needs it.
    write_text(dir + "/GAME.map", "not a map\n");
    r = run({"--frames", "2", "--dump", "0x80300000:1", dir + "/GAME.V64"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "80300000: 00000001\n");
}

// Names are resolved before the image is read: these need no emulator.
TEST(N64RunSymbols, UnknownNamesAndBadOffsetsAreUsageErrors) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_symbol_errors");
    write_text(dir + "/GAME.map",
               "8020007C 00000010 main.obj\n\n"
               "80300000 A count main.obj\n8020007C T main main.obj\n80200088 D score main.obj\n");
    write_text(dir + "/BAD.map", "8020007C 00000010 main.obj\n\n8020007C T main other.obj\n");
    const std::string image = dir + "/GAME.V64", map = dir + "/GAME.map";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--expect", "scor=1"}, "'scor' is not a name in " + map + "; the closest is 'score'"},
        {{"--until", "Count=1"}, "'Count' is not a name in " + map + "; the closest is 'count'"},
        {{"--dump", "mian:2"}, "'mian' is not a name in " + map + "; the closest is 'main'"},
        {{"--expect", "score+x=1"}, "'x' is not an offset (in 'score+x')"},
        {{"--expect", "score+=1"}, "'' is not an offset (in 'score+')"},
        {{"--expect", "score+2=1"},
         "address 'score+2' (0x8020008A) is not a word address from 0x80000000 to 0xBFFFFFFC"},
        {{"--dump", "score:0x10000000"}, "'268435456' is not a word count from 1 to the end of the segment"},
        {{"--symbols", dir + "/NONE.map", "--frames", "1"}, "cannot open symbol map " + dir + "/NONE.map"},
        {{"--symbols", dir + "/BAD.map", "--frames", "1"}, dir + "/BAD.map:3: not a line of a vantor map"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(image);
        ToolResult r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.output, "") << c.message;
        EXPECT_EQ(r.errors, "n64run: " + c.message + "\nUsage: n64run [options] IMAGE\n");
    }
}

}  // namespace
