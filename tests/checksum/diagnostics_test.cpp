// sumtik's problem lines on stderr ("IMAGE: error: TEXT") beside its
// unchanged console text and exit statuses, and --help/--version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics.h"
#include "tool_run.h"

namespace {

ToolResult sumtik(const std::vector<std::string>& args) { return run_tool(tool_path("sumtik"), args, "", true); }

TEST(SumtikDiagnostics, EveryRefusalNamesTheImage) {
    std::string dir = scratch_dir("sumtik_diag");
    write_file(dir + "/SHORT.V64", std::vector<uint8_t>(100, 0));
    struct Case {
        std::string image;
        int status;
        std::string console;  // the console's error line, as before
        std::string errors;   // stderr, exactly
    };
    const Case cases[] = {
        {dir + "/MISSING.V64", 1, "Error: cannot open rom file [" + dir + "/MISSING.V64]\n",
         dir + "/MISSING.V64: error: cannot open the image for reading and writing: No such file or directory\n"},
        {dir, 1, "Error: cannot open rom file [" + dir + "]\n",
         dir + ": error: cannot open the image for reading and writing: Is a directory\n"},
        {dir + "/SHORT.V64", 255, "rom is not big enough, shoult be at least 4096 bytes\n",
         dir + "/SHORT.V64: error: the image holds 100 bytes, fewer than 4096\n"},
    };
    for (const Case& c : cases) {
        ToolResult r = sumtik({c.image});
        EXPECT_EQ(r.status, c.status) << c.image;
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_NE(r.output.find(c.console), std::string::npos) << r.output;
    }
    write_file(dir + "/GOOD.V64", std::vector<uint8_t>(0x140000, 0));
    ToolResult good = sumtik({dir + "/GOOD.V64"});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.errors, "");
}

TEST(SumtikDiagnostics, HelpAndVersionExitZero) {
    ToolResult help = sumtik({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: sumtik [--check] [-q] IMAGE\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("255 when the image is shorter than 4096 bytes.\n"), std::string::npos);
    EXPECT_EQ(help.errors, "");
    ToolResult version = sumtik({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("sumtik (n64cart) ") + TOOLCHAIN_VERSION + "\n");
}

}  // namespace
