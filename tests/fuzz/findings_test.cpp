// Fixtures for what the fuzz targets found, run by the ordinary tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "diagnostics.h"
#include "tool_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define BUILT_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUILT_WITH_ASAN 1
#endif
#endif

namespace {

// The page store kept freed blocks for reuse and lost them when the program
// ended: every tool run under the leak checker failed at exit. Only a
// sanitizer build can see it.
TEST(FuzzFindings, ToolsEndWithoutLeakedPageStoreBlocks) {
#ifndef BUILT_WITH_ASAN
    GTEST_SKIP() << "needs the sanitizer build (-DSANITIZE=ON)";
#else
    ASSERT_TRUE(tools_built({"mixor", "karvel", "vantor", "START.V64"}));
    const std::string dir = scratch_dir("FuzzFindingsLeak");
    write_text(dir + "/main.asm", ".MAIN\nPROC main\nRETF\nNOP\n");
    write_text(dir + "/sub.c", "void helper() {\n}\n");
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    ToolResult as = run_tool(tool_path("mixor"), {dir + "/main.asm", dir + "/MAIN.OBJ"});
    ToolResult cc = run_tool(tool_path("karvel"), {dir + "/sub.c", dir + "/SUB.OBJ"});
    ToolResult ld = run_tool(tool_path("vantor"), {dir + "/MAIN.OBJ", dir + "/SUB.OBJ"});
    unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(as.status, 0) << as.output;
    EXPECT_EQ(cc.status, 0) << cc.output;
    EXPECT_EQ(ld.status, 0) << ld.output;
    EXPECT_EQ(ld.output.find("LeakSanitizer"), std::string::npos) << ld.output;
#endif
}

// Found by the compiler target: the stream for problem lines was picked once
// per process, so a second in-process run with its console captured wrote its
// lines into the first run's streams, closed by then, and lost them.
TEST(FuzzFindings, ProblemLinesGoToTheStreamsOfEachRun) {
    FILE* const saved_out = stdout;
    FILE* const saved_err = stderr;
    FILE* outs[2];
    FILE* errs[2];
    for (int k = 0; k < 2; k++) {
        outs[k] = std::tmpfile();
        errs[k] = std::tmpfile();
        ASSERT_TRUE(outs[k] && errs[k]);
        std::fflush(stdout);
        stdout = outs[k];
        stderr = errs[k];
        diag("SRC.C", 3, DIAG_ERROR, "run %d", k);
        std::fflush(outs[k]);
        std::fflush(errs[k]);
        stdout = saved_out;
        stderr = saved_err;
    }
    for (int k = 0; k < 2; k++) {
        // Whether the line joins stdout or stays on stderr depends on where
        // the test's own descriptors 1 and 2 go; it is in one of this run's.
        std::string seen;
        for (FILE* f : {outs[k], errs[k]}) {
            std::rewind(f);
            int c;
            while ((c = std::fgetc(f)) != EOF) seen += static_cast<char>(c);
            std::fclose(f);
        }
        EXPECT_EQ(seen, "SRC.C:3: error: run " + std::to_string(k) + "\n");
    }
}

}  // namespace
