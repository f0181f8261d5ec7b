// Crash reports: a program that fails in each way the emulator core lets
// it runs into the runtime's exception handler (or stops the core), and
// n64run names what happened and where, by procedure and source line.
#include <gtest/gtest.h>

#include <filesystem>

#include "debug_build.h"

namespace {

struct CrashCase {
    const char* what;
    const char* main_body;  // main's statements, one per line from line 3 of crash.c
    std::string report;     // the stderr line, with ADDR for the address and NAME for the procedure+offset
    bool debug_text;        // the handler ran (the core raised the exception)
};

// crash.c: "extern u32 unmapped;", "void main() {", the body, test_exit.
std::string crash_source(const char* body) {
    return std::string("extern u32 unmapped;\nvoid main() {\n") + body + "\n    test_exit(0);\n}\n";
}

}  // namespace

TEST(CrashReport, EachCrashNamesItsProcedureAndLine) {
    if (!tools_built({"n64run"}) || run_tool(tool_path("n64run"), {"--check"}).status != 0)
        GTEST_SKIP() << "n64run or the mupen64plus core is missing";
    // The core raises no address error for a misaligned word (it reads the
    // word around it) and does not emulate BREAK (it stops, and says so).
    // The offsets are those of karvel's listing of crash.c: the load of
    // line 4 is its third word, the jal of line 3 its fifth.
    const CrashCase cases[] = {
        {"a load from an unmapped address", "    video_init(0);\n    unmapped = unmapped + 1;",
         "TLB miss on load at ADDR (main+0x30 in crash.c:4), bad address 0x10000000", true},
        {"a jump to a bad address", "    jump_to(3);",
         "TLB miss on instruction fetch at 0x00000003, reached from ADDR (main+0x20 in crash.c:3), bad address "
         "0x00000003",
         true},
        {"a break", "    stop_here();",
         "break at ADDR (stop_here in crashes.asm:8), which the emulator core does not emulate (it stopped there)",
         false},
        {"a trap", "    video_init(1);\n    trap_here();", "trap at ADDR (trap_here in crashes.asm:12)", true},
    };
    int n = 0;
    for (const CrashCase& c : cases) {
        std::string dir = scratch_dir("crash_" + std::to_string(n++));
        std::filesystem::copy_file(std::string(DEBUG_PROGRAMS) + "/crashes.asm", dir + "/crashes.asm");
        write_text(dir + "/crash.c", crash_source(c.main_body));
        std::vector<std::string> link = {"--map", "CRASH.map", "CRASH.OBJ", "CRASHES.OBJ"};
        for (const std::string& o : runtime_objects()) link.push_back(o);
        ASSERT_EQ(run_tool(tool_path("karvel"), {"-g", "crash.c", "CRASH.OBJ"}, dir).status, 0) << c.what;
        ASSERT_EQ(run_tool(tool_path("mixor"), {"-g", "crashes.asm", "CRASHES.OBJ"}, dir).status, 0) << c.what;
        ASSERT_EQ(run_tool(tool_path("vantor"), link, dir).status, 0) << c.what;
        ASSERT_EQ(run_tool(tool_path("sumtik"), {"CRASH.V64"}, dir).status, 0) << c.what;

        ToolResult r = run_tool(tool_path("n64run"), {"--timeout", "20", "--dump", "0xA0100000:1", "CRASH.V64"}, dir, true);
        EXPECT_EQ(r.status, 4) << c.what << "\n" << r.errors;
        // The address the report gives is the one where the map puts it.
        std::string line = "n64run: the program crashed: " + c.report + "\n";
        size_t at = r.errors.find("n64run: the program crashed: ");
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.errors;
        std::string got = r.errors.substr(at, r.errors.find('\n', at) + 1 - at);
        size_t addr = line.find("ADDR");
        ASSERT_GE(got.size(), addr + 10) << got;
        EXPECT_EQ(got.substr(addr, 4), "0x80") << got;
        EXPECT_EQ(got.substr(0, addr) + "ADDR" + got.substr(addr + 10), line) << c.what;
        if (c.debug_text) {
            EXPECT_EQ(r.output.rfind("crash: cause 000000", 0), 0u) << c.what << "\n" << r.output;
            EXPECT_NE(r.output.find("\nr24: "), std::string::npos) << r.output;
        }
    }
}

// The red band over the picture (both pixel sizes), and the handler of an
// image whose boot code did not install it: the runtime's video_init does.
TEST(CrashReport, RedBandAndTheRuntimesOwnInstallation) {
    if (!tools_built({"n64run"}) || run_tool(tool_path("n64run"), {"--check"}).status != 0)
        GTEST_SKIP() << "n64run or the mupen64plus core is missing";
    std::string dir = scratch_dir("crash_band");
    std::filesystem::copy_file(std::string(DEBUG_PROGRAMS) + "/crashes.asm", dir + "/crashes.asm");
    for (const char* mode : {"0", "1"}) {
        write_text(dir + "/crash.c", crash_source((std::string("    video_init(") + mode + ");\n    wait_vblank();\n"
                                                  "    trap_here();").c_str()));
        std::vector<std::string> link = {"CRASH.OBJ", "CRASHES.OBJ"};
        for (const std::string& o : runtime_objects()) link.push_back(o);
        ASSERT_EQ(run_tool(tool_path("karvel"), {"crash.c", "CRASH.OBJ"}, dir).status, 0);
        ASSERT_EQ(run_tool(tool_path("mixor"), {"crashes.asm", "CRASHES.OBJ"}, dir).status, 0);
        ASSERT_EQ(run_tool(tool_path("vantor"), link, dir).status, 0);
        // Boot code that installs no handler: the boot image's own handler
        // words at cartridge 0x800 on wiped (the checksums are not checked).
        std::vector<uint8_t> image = read_file(dir + "/CRASH.V64");
        std::fill(image.begin() + 0x800, image.begin() + 0x1000, 0);
        write_file(dir + "/CRASH.V64", image);
        ToolResult r = run_tool(tool_path("n64run"), {"--dump", "0xA0100000:1", "CRASH.V64"}, dir, true);
        EXPECT_EQ(r.status, 4) << r.errors;
        EXPECT_NE(r.errors.find("n64run: the program crashed: trap at 0x"), std::string::npos) << r.errors;
        EXPECT_NE(r.output.find(std::string("A0100000: ") + (mode[0] == '0' ? "F801F801" : "FF0000FF")),
                  std::string::npos)
            << r.output;
    }
}
