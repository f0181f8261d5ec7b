// Fixtures for what the fuzz targets found, run by the ordinary tests.
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
