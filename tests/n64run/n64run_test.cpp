// n64run's command line: every option, every exit status, the three image
// byte orders. The programs are built by the toolchain with the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

// The counting program: record[i] = i * 0x11111111 for i < 10 at
// 0x80300100, then the number of frames seen at 0x80300000, one more each
// frame after the first.
const std::string& counter() {
    static const std::string image = build_program("count", {"count.c", "places.asm"});
    return image;
}

TEST(N64RunOptions, FramesStopTheRunAtExactlyThatFrame) {
    NEED_EMULATOR();
    // The program counts the frames that began before the run stopped.
    for (int frames : {1, 2, 10, 75}) {
        ToolResult r = run({"--frames", std::to_string(frames), "--dump", "0x80300000:1", counter()});
        EXPECT_EQ(r.status, 0) << r.errors;
        char line[32];
        snprintf(line, sizeof line, "80300000: %08X\n", frames - 1);
        EXPECT_EQ(r.output, line) << frames;
    }
    // Without --frames, 60.
    EXPECT_EQ(run({"--dump", "0x80300000:1", counter()}).output, "80300000: 0000003B\n");
}

TEST(N64RunOptions, UntilStopsEarlyAndFailsWhenTheFramesRunOut) {
    NEED_EMULATOR();
    // Met before the frame limit: the run stops at once.
    ToolResult r = run({"--until", "0x80300000=5", "--frames", "100", "--dump", "0x80300000:1", counter()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "80300000: 00000005\n");
    // Without --frames there is no frame limit: 70 lies beyond the default 60.
    r = run({"--until", "0xA0300000=70", "--dump", "0x80300000:1", counter()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "80300000: 00000046\n");
    // Not met within the frames: a failure, at the frame limit.
    r = run({"--until", "0x80300000=50", "--frames", "10", "--dump", "0x80300000:1", counter()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "80300000: 00000009\n");
    EXPECT_EQ(r.errors, "n64run: the word at 0x80300000 did not equal 0x00000032 within 10 frames\n");
}

TEST(N64RunOptions, ExpectationsHoldOrEachFailingOneIsALine) {
    NEED_EMULATOR();
    ToolResult r = run({"--frames", "10", "--expect", "0x80300000=9", "--expect", "0x80300104=0x11111111",
                        counter()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output + r.errors, "");
    r = run({"--frames", "10", "--expect", "0x80300000=3", "--expect", "0xA0300108=0x22222222", "--expect",
             "0x8030010C=0", counter()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors,
              "n64run: expected 0x80300000=0x00000003, found 0x00000009\n"
              "n64run: expected 0x8030010C=0x00000000, found 0x33333333\n");
}

TEST(N64RunOptions, DumpPrintsEightWordsALineInOptionOrder) {
    NEED_EMULATOR();
    ToolResult r = run({"--frames", "2", "--dump", "0x80300104:9", "--dump", "0xA0300100:1", "--dump",
                        "0x80300100:8", counter()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output,
              "80300104: 11111111 22222222 33333333 44444444 55555555 66666666 77777777 88888888\n"
              "80300124: 99999999\n"
              "A0300100: 00000000\n"
              "80300100: 00000000 11111111 22222222 33333333 44444444 55555555 66666666 77777777\n");
}

TEST(N64RunOptions, TimeoutEndsARunThatNeverGetsThere) {
    NEED_EMULATOR();
    // The idle program sets up no video, so it shows no frame at all.
    std::string idle = build_program("idle", {"idle.c"});
    for (std::vector<std::string> args : {std::vector<std::string>{"--until", "0x80300000=1"},
                                          std::vector<std::string>{"--frames", "5"}}) {
        args.insert(args.end(), {"--timeout", "0.5", "--dump", "0x80300000:1", idle});
        ToolResult r = run(args);
        EXPECT_EQ(r.status, 3) << args[0];
        // What the run found is still reported.
        EXPECT_EQ(r.output, "80300000: 00000000\n") << args[0];
        EXPECT_EQ(r.errors, "n64run: timeout: the run did not end within 0.5 seconds\n") << args[0];
    }
}

TEST(N64RunOptions, TestExitCodeIsTheExitStatus) {
    NEED_EMULATOR();
    struct Case {
        const char* code;
        std::vector<std::string> options;
        int status;
    } cases[] = {
        {"0", {}, 0},
        {"7", {}, 7},
        {"255", {}, 255},
        {"300", {}, 255},                      // beyond what a status carries: still a failure
        {"0", {"--expect", "0x80300000=1"}, 1},  // a failed expectation is never success
        {"4", {"--expect", "0x80300000=1"}, 4},
    };
    for (const Case& c : cases) {
        std::string image = build_source(std::string("exit") + c.code,
                                         std::string("void main() {\n    test_exit(") + c.code + ");\n}\n");
        std::vector<std::string> args = c.options;
        args.push_back(image);
        ToolResult r = run(args);
        EXPECT_EQ(r.status, c.status) << c.code << " " << r.errors;
    }
}

TEST(N64RunOptions, ByteOrdersGiveTheSameRun) {
    NEED_EMULATOR();
    std::vector<uint8_t> v64 = read_file(counter()), z64 = v64, n64 = v64;
    for (size_t i = 0; i + 1 < v64.size(); i += 2) std::swap(z64[i], z64[i + 1]);
    for (size_t i = 0; i + 3 < z64.size(); i += 4) {
        n64[i] = z64[i + 3];
        n64[i + 1] = z64[i + 2];
        n64[i + 2] = z64[i + 1];
        n64[i + 3] = z64[i];
    }
    std::string dir = scratch_dir("n64run_orders");
    write_file(dir + "/GAME.Z64", z64);
    write_file(dir + "/GAME.N64", n64);
    std::vector<std::string> args{"--frames", "12", "--dump", "0x80300000:11"};
    auto with = [&](const std::string& image) {
        std::vector<std::string> a = args;
        a.push_back(image);
        return run(a);
    };
    ToolResult v = with(counter());
    EXPECT_EQ(v.status, 0) << v.errors;
    EXPECT_EQ(v.output.substr(0, 19), "80300000: 0000000B ");
    for (const std::string& image : {dir + "/GAME.Z64", dir + "/GAME.N64"}) {
        ToolResult r = with(image);
        EXPECT_EQ(r.status, 0) << image << r.errors;
        EXPECT_EQ(r.output, v.output) << image;
    }
}

TEST(N64RunOptions, UsageErrorsAndUnreadableImagesAreStatusTwo) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_usage");
    write_text(dir + "/TEXT.V64", std::string(5000, 'x'));
    write_text(dir + "/SHORT.V64", "\x37\x80\x40\x12");
    write_file(dir + "/GAME.OBJ", std::vector<uint8_t>{'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    write_text(dir + "/game.c", "void main() {\n}\n");
    const std::string image = dir + "/TEXT.V64";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no image named"},
        {{"a.v64", "b.v64"}, "only one image can be run"},
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "0", image}, "'0' is not a frame count of at least 1"},
        // Options may follow the image; behind "--" every argument is an image.
        {{image, "--frames", "0"}, "'0' is not a frame count of at least 1"},
        {{image, "--", "--frames"}, "only one image can be run"},
        {{"--frames", "-3", image}, "'-3' is not a frame count of at least 1"},
        {{"--frames", "0x100000000", image}, "'0x100000000' is not a frame count of at least 1"},
        {{"--speed", "2", image}, "unknown option '--speed'"},
        {{"--frame", "2", image}, "unknown option '--frame' (did you mean --frames?)"},
        {{"--until", "0x80300000", image}, "'0x80300000' is not ADDR=VALUE"},
        {{"--until", "0x00300000=1", image}, "address '0x00300000' is not a word address from 0x80000000 to 0xBFFFFFFC"},
        {{"--expect", "0x80300002=1", image}, "address '0x80300002' is not a word address from 0x80000000 to 0xBFFFFFFC"},
        {{"--expect", "0x80300000=1x", image}, "'1x' is not a 32-bit number"},
        {{"--dump", "0x80300000", image}, "'0x80300000' is not ADDR:COUNT"},
        {{"--dump", "0x80300000:0", image}, "'0' is not a word count from 1 to the end of the segment"},
        {{"--dump", "0xBFFFFFF8:3", image}, "'3' is not a word count from 1 to the end of the segment"},
        {{"--timeout", "0", image}, "'0' is not a number of seconds above 0"},
        {{"--press", "A", image}, "'A' is not BUTTONS@FRAME"},
        {{"--press", "A,X@3", image}, "'X' is not a button (A B Z START UP DOWN LEFT RIGHT L R CUP CDOWN CLEFT CRIGHT)"},
        {{"--press", "a@3", image}, "'a' is not a button (A B Z START UP DOWN LEFT RIGHT L R CUP CDOWN CLEFT CRIGHT)"},
        {{"--press", "A@", image}, "'' is not a frame number"},
        {{"--screenshot", "", image}, "--screenshot needs a file name"},
        {{"--audio", "", image}, "--audio needs a file name"},
        {{"--save-dir", "", image}, "--save-dir needs a folder name"},
        {{"--save-type", "flash", image}, "'flash' is not a save type (eeprom4k eeprom16k sram none)"},
        {{"--stick", "1,2", image}, "'1,2' is not X,Y@FRAME"},
        {{"--stick", "1@3", image}, "'1@3' is not X,Y@FRAME"},
        {{"--stick", "1,2@x", image}, "'x' is not a frame number"},
        {{"--stick", "128,0@3", image}, "'128,0' is not a stick position X,Y from -128 to 127"},
        {{"--stick", "0,-129@3", image}, "'0,-129' is not a stick position X,Y from -128 to 127"},
        {{"--stick", "+1,0@3", image}, "'+1,0' is not a stick position X,Y from -128 to 127"},
        {{"--memory-limit", "-1", image}, "'-1' is not a number of MiB from 0 (no limit) to 1048576"},
        {{"--check", image}, "option --check stands alone: n64run --check"},
        {{dir + "/NONE.V64"}, "cannot open image " + dir + "/NONE.V64"},
        {{dir}, "cannot read image " + dir},
        {{dir + "/SHORT.V64"}, dir + "/SHORT.V64 is not a cartridge image (shorter than 4096 bytes)"},
        {{image}, image + " is not a cartridge image (its first word is no V64, Z64 or N64 header)"},
        {{dir + "/GAME.OBJ"}, dir + "/GAME.OBJ is an object file, not a cartridge image: link it with vantor and run the image"},
        {{dir + "/game.c"}, dir + "/game.c is a source file, not a cartridge image: build and link it, then run the image"},
    };
    // An unknown option is followed by the usage line that names every option.
    const std::string unknown_usage =
        "Usage: n64run [--frames N] [--until ADDR=VALUE] [--timeout S] [--expect ADDR=VALUE] "
        "[--dump ADDR:COUNT] [--screenshot FILE.png] [--compare-screen REF.png[@FRAME]] "
        "[--tolerance N] [--audio FILE.wav] [--save-dir DIR] [--save-type TYPE] "
        "[--press BUTTONS@FRAME] [--stick X,Y@FRAME] [--require-exit] [--symbols MAP] "
        "[--memory-limit MIB] [--gdb PORT] [--check] [--batch FILE] IMAGE\n";
    for (const Case& c : cases) {
        ToolResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.output, "") << c.message;
        // The problem, then the usage line for a command line problem.
        std::string usage = c.args.size() == 1 && c.args[0].find(dir) == 0 ? "" : "Usage: n64run [options] IMAGE\n";
        if (c.message.rfind("unknown option", 0) == 0)
            usage = unknown_usage;
        EXPECT_EQ(r.errors, "n64run: " + c.message + "\n" + usage);
    }
    // The usage line of an unknown option names every option of the help.
    ToolResult help = run({"--help"});
    for (size_t at = help.output.find("\n  --"); at != std::string::npos; at = help.output.find("\n  --", at + 1)) {
        std::string option = help.output.substr(at + 3, help.output.find(' ', at + 3) - at - 3);
        if (option == "--help" || option == "--version") continue;  // alone only, as with every tool
        EXPECT_NE(unknown_usage.find("[" + option), std::string::npos) << option;
    }
    for (const char* option : {"--help", "--version"}) {
        ToolResult r = run({option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.errors, "") << option;
        EXPECT_NE(r.output.find("n64run"), std::string::npos) << option;
    }
}

TEST(N64RunOptions, NoEmulatorCoreIsOneLineAndStatusTwo) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    // N64RUN_CORE names the core library to load instead of the system's.
    std::string dir = scratch_dir("n64run_no_core");
    std::vector<uint8_t> header(4096, 0);
    header[0] = 0x37, header[1] = 0x80, header[2] = 0x40, header[3] = 0x12;
    write_file(dir + "/GAME.V64", header);
    setenv("N64RUN_CORE", "/nonexistent/libmupen64plus.so.2", 1);
    ToolResult r = run({"--frames", "1", dir + "/GAME.V64"});
    ToolResult check = run({"--check"});
    unsetenv("N64RUN_CORE");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "n64run: no emulator core: /nonexistent/libmupen64plus.so.2 cannot be loaded\n");
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.output, "no emulator core: /nonexistent/libmupen64plus.so.2 cannot be loaded\n");
}

TEST(N64RunOptions, AMisspeltEmulatorIsRefusedNotReplacedByTheDefault) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_cpu_name");
    std::vector<uint8_t> header(4096, 0);
    header[0] = 0x37, header[1] = 0x80, header[2] = 0x40, header[3] = 0x12;
    write_file(dir + "/GAME.V64", header);
    setenv("N64RUN_CPU", "dynarec", 1);
    ToolResult r = run({"--frames", "1", dir + "/GAME.V64"});
    unsetenv("N64RUN_CPU");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "n64run: N64RUN_CPU='dynarec' is not one of the core's emulators (interpreter, cached, recompiler)\n");
}

}  // namespace
