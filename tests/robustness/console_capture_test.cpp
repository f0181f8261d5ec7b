// A tool run in this process with its console captured in memory streams,
// as the fuzz targets and in-process tests run it: with stdout and stderr
// apart, each stream holds what the program's stdout and stderr hold; with
// both in one stream, it holds what the program gives when its stdout and
// stderr are one pipe. The choice of where problem lines go never touches
// the buffering of such a stream (setvbuf on a memory stream breaks it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tool_run.h"

// The tools' entry points; the assembler, the compiler and the linker each
// go into a test program of their own, since their names clash.
int assembler_main(int argc, char** argv);
int n64dump_main(int argc, char** argv);
int karvel_main(int argc, char** argv);
int vantor_main(int argc, char** argv);

namespace {

struct Captured {
    int status;
    std::string out, err;
};

// together: one memory stream stands for both stdout and stderr.
Captured run_in_process(int (*entry)(int, char**), std::vector<std::string> args, bool together) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* const saved_out = stdout;
    FILE* const saved_err = stderr;
    char *out_data = nullptr, *err_data = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_data, &out_size);
    FILE* err = together ? out : open_memstream(&err_data, &err_size);
    stdout = out;
    stderr = err;
    int status = entry(static_cast<int>(args.size()), argv.data());
    stdout = saved_out;
    stderr = saved_err;
    std::fclose(out);
    if (!together) std::fclose(err);
    Captured c{status, std::string(out_data, out_size), together ? "" : std::string(err_data, err_size)};
    std::free(out_data);
    std::free(err_data);
    return c;
}

TEST(ConsoleCapture, InProcessRunsGiveTheProgramsConsoleApartAndTogether) {
#if defined(CAPTURE_ASSEMBLER)
    std::string dir = scratch_dir("console_capture_assembler");
#elif defined(CAPTURE_COMPILER)
    std::string dir = scratch_dir("console_capture_compiler");
#else
    std::string dir = scratch_dir("console_capture_linker");
#endif
    // Problems of every kind the console and stderr show: a warning, syntax
    // errors on consecutive lines, a line after a problem.
    write_text(dir + "/bad.asm", " ADDU 40,1,2\n x\n y\n NOP\n ADDIU 4,4,99999\n");
    write_text(dir + "/good.asm", " PROC p\n RETF\n");
    write_text(dir + "/bad.c", "u32 v;\nvoid main() {\n v;\n q = 1;\n v = 99999999999;\n}\n");
    write_text(dir + "/calls.asm", " .MAIN\n PROC main\n CALL nowhere\n RETF\n");
    ASSERT_EQ(run_tool(tool_path("mixor"), {dir + "/good.asm", dir + "/good.obj"}).status, 0);
    ASSERT_EQ(run_tool(tool_path("mixor"), {dir + "/calls.asm", dir + "/calls.obj"}).status, 0);
    struct Case {
        const char* what;
        int (*entry)(int, char**);
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
#if defined(CAPTURE_ASSEMBLER)
        {"mixor with problems", assembler_main, "mixor", {dir + "/bad.asm", dir + "/bad.obj"}},
        {"mixor without a source", assembler_main, "mixor", {dir + "/none.asm", dir + "/bad.obj"}},
        {"n64dump of an object", n64dump_main, "n64dump", {dir + "/good.obj"}},
        {"n64dump without a file", n64dump_main, "n64dump", {dir + "/none.obj"}},
#elif defined(CAPTURE_COMPILER)
        {"karvel with problems", karvel_main, "karvel", {dir + "/bad.c", dir + "/bad.obj"}},
        {"karvel without a source", karvel_main, "karvel", {dir + "/none.c", dir + "/bad.obj"}},
#else
        {"vantor with a call to nowhere", vantor_main, "vantor", {dir + "/calls.obj"}},
        {"vantor without an object", vantor_main, "vantor", {dir + "/none.obj"}},
#endif
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{tool_path(c.program)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ToolResult apart = run_tool(tool_path(c.program), c.args, "", true);
        ToolResult together = run_tool(tool_path(c.program), c.args);
        for (int k = 0; k < 2; k++) {  // twice: a second run writes to its own streams
            Captured a = run_in_process(c.entry, argv, false);
            EXPECT_EQ(a.status, apart.status) << c.what;
            EXPECT_EQ(a.out, apart.output) << c.what;
            EXPECT_EQ(a.err, apart.errors) << c.what;
            Captured t = run_in_process(c.entry, argv, true);
            EXPECT_EQ(t.status, together.status) << c.what;
            EXPECT_EQ(t.out, together.output) << c.what;
        }
    }
    EXPECT_NE(run_tool(tool_path(cases[0].program), cases[0].args, "", true).errors, "");
}

}  // namespace
