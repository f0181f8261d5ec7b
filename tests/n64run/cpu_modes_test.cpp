// The core's three R4300 emulators give every run the same results: the
// dynamic recompiler n64run uses by default, the cached interpreter it used
// before, and the pure interpreter a debugger needs. Each case runs in all
// three (N64RUN_CPU); status, stdout, stderr and the files written must be
// byte for byte the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

struct Case {
    const char* what;
    std::vector<std::string> sources;  // under tests/n64run/programs, or examples/ with "examples/"
    std::vector<std::string> options;  // "@DIR" stands for a folder of the mode's own
    std::vector<std::string> files;    // written into @DIR, compared
};

std::string built(const Case& c) {
    std::vector<std::string> paths;
    for (const std::string& s : c.sources)
        paths.push_back(s.rfind("examples/", 0) == 0 ? std::string(EXAMPLES_DIR) + s.substr(8)
                                                     : std::string(TEST_SOURCE_DIR) + "/n64run/programs/" + s);
    return build_files(c.what, paths);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

TEST(N64RunModes, RecompilerAndInterpretersGiveTheSameResults) {
    NEED_EMULATOR();
    const Case cases[] = {
        {"count", {"count.c", "places.asm"}, {"--frames", "75", "--dump", "0x80300000:1", "--dump", "0x80300100:10"}, {}},
        {"until", {"count.c", "places.asm"}, {"--until", "0x80300000=5", "--frames", "100", "--dump", "0x80300000:1"}, {}},
        {"until_missed", {"count.c", "places.asm"}, {"--until", "0x80300000=50", "--frames", "10"}, {}},
        {"press", {"press.c", "places.asm"},
         {"--press", "A@3", "--press", "B,START@10", "--press", "UP,CRIGHT@11", "--press", "@30", "--until",
          "0x80300004=1", "--dump", "0x80300100:48"},
         {}},
        {"text", {"text.c"}, {}, {}},
        {"registers", {"registers.c", "places.asm"}, {"--until", "0x80300004=1", "--dump", "0x80300100:22"}, {}},
        {"draw16", {"draw16.c", "picture.c", "places.asm"}, {"--until", "0x80300004=1", "--screenshot", "@DIR/s.png"},
         {"s.png"}},
        {"draw32", {"draw32.c", "picture.c", "places.asm"}, {"--until", "0x80300004=1", "--screenshot", "@DIR/s.png"},
         {"s.png"}},
        {"tone", {"tone.c", "places.asm"}, {"--until", "0x80300004=1", "--audio", "@DIR/t.wav", "--dump", "0x80300100:2"},
         {"t.wav"}},
        {"busy", {"busy.c"}, {"--frames", "30", "--dump", "i:2"}, {}},
        {"crash", {"wild.c", "wild.asm"}, {"--frames", "100"}, {}},
        {"bars", {"examples/bars.asm", "examples/pixels.asm"}, {"--until", "0x80300000=1", "--screenshot", "@DIR/s.png"},
         {"s.png"}},
        {"checker", {"examples/compiled/checker.c", "examples/compiled/video.asm"},
         {"--until", "0x80300000=1", "--screenshot", "@DIR/s.png"}, {"s.png"}},
        {"mover", {"examples/compiled/mover.c"},
         {"--press", "RIGHT@5", "--press", "A,DOWN@20", "--press", "@40", "--frames", "60", "--screenshot", "@DIR/s.png"},
         {"s.png"}},
        {"selftest", {"examples/compiled/selftest.c"}, {}, {}},
    };
    for (const Case& c : cases) {
        std::string image = built(c);
        ASSERT_FALSE(image.empty()) << c.what;
        struct Result {
            ToolResult run;
            std::vector<std::vector<uint8_t>> files;
        };
        std::vector<Result> results;
        for (const char* mode : {"recompiler", "cached", "interpreter"}) {
            std::string dir = scratch_dir(std::string("n64run_modes_") + c.what + "_" + mode);
            std::vector<std::string> args;
            for (const std::string& o : c.options) args.push_back(replace_all(o, "@DIR", dir));
            args.push_back(image);
            setenv("N64RUN_CPU", mode, 1);
            Result r{run(args), {}};
            unsetenv("N64RUN_CPU");
            r.run.output = replace_all(r.run.output, dir, "@DIR");
            r.run.errors = replace_all(r.run.errors, dir, "@DIR");
            for (const std::string& f : c.files) r.files.push_back(read_file(dir + "/" + f));
            results.push_back(r);
        }
        // The run did something worth comparing.
        EXPECT_FALSE(results[0].run.output.empty() && results[0].run.errors.empty() && c.files.empty()) << c.what;
        for (size_t m = 1; m < results.size(); m++) {
            EXPECT_EQ(results[m].run.status, results[0].run.status) << c.what << " mode " << m;
            EXPECT_EQ(results[m].run.output, results[0].run.output) << c.what << " mode " << m;
            EXPECT_EQ(results[m].run.errors, results[0].run.errors) << c.what << " mode " << m;
            for (size_t f = 0; f < c.files.size(); f++) {
                EXPECT_FALSE(results[0].files[f].empty()) << c.what << " " << c.files[f];
                EXPECT_TRUE(results[m].files[f] == results[0].files[f]) << c.what << " " << c.files[f] << " mode " << m;
            }
        }
    }
}

TEST(N64RunModes, ABusyProgramWithoutVideoStopsAtOnceInEach) {
    NEED_EMULATOR();
    // The recompiler looks at a stop only when an interrupt is due; a program
    // that prints for ever and never sets up the video interface has none
    // for seconds (2^31 cycles) unless n64run makes one. The interpreters
    // stop at the next instruction: the recompiler must end as soon.
    std::string image = build_program("chatter", {"chatter.c"});
    std::chrono::steady_clock::duration took[3];
    const char* const modes[] = {"recompiler", "cached", "interpreter"};
    for (int m = 0; m < 3; m++) {
        setenv("N64RUN_CPU", modes[m], 1);
        auto began = std::chrono::steady_clock::now();
        ToolResult r = run({"--timeout", "0.3", image});
        took[m] = std::chrono::steady_clock::now() - began;
        unsetenv("N64RUN_CPU");
        EXPECT_EQ(r.status, 3) << modes[m];
        EXPECT_EQ(r.errors, "n64run: timeout: the run did not end within 0.3 seconds\n") << modes[m];
        EXPECT_EQ(r.output.substr(0, 18), "00000000\n00000001\n") << modes[m];
    }
    EXPECT_LT(took[0], took[1] + std::chrono::seconds(1));
}

}  // namespace
