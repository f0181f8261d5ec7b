// mixor --deps: the make rule it writes for build tools, and what a run that
// fails leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_run.h"

namespace {

const char* const SOURCE = " .FILE \"data.bin\"\n .FILE \"sub dir/more.bin\"\n .FILE \"data.bin\"\n NOP\n";

// A scratch folder holding src.asm and the two files it includes.
std::string deps_fixture(const std::string& test, const std::string& source = SOURCE) {
    std::string dir = scratch_dir("asm_deps_" + test);
    std::filesystem::create_directory(dir + "/sub dir");
    write_text(dir + "/data.bin", "ab");
    write_text(dir + "/sub dir/more.bin", "c");
    write_text(dir + "/src.asm", source);
    return dir;
}

}  // namespace

TEST(AssemblerDeps, RuleNamesObjectSourceAndEachIncludedFileOnce) {
    std::string dir = deps_fixture("rule");
    ToolResult plain = run_tool(tool_path("mixor"), {"src.asm", "plain.obj"}, dir);
    ToolResult r = run_tool(tool_path("mixor"), {"--deps", "out.d", "src.asm", "plain.obj"}, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    // The console text and the object are those of a run without the option.
    EXPECT_EQ(r.output, plain.output);
    std::vector<uint8_t> first = read_file(dir + "/plain.obj");
    run_tool(tool_path("mixor"), {"src.asm", "plain.obj"}, dir);
    EXPECT_EQ(read_file(dir + "/plain.obj"), first);
    // Inputs are absolute, so the rule holds wherever the build tool reads it;
    // the blank in the folder name is escaped as make reads it.
    std::string abs = std::filesystem::canonical(dir).string();
    EXPECT_EQ(read_text(dir + "/out.d"),
              "plain.obj: " + abs + "/src.asm " + abs + "/data.bin " + abs + "/sub\\ dir/more.bin\n" +
                  abs + "/data.bin:\n" + abs + "/sub\\ dir/more.bin:\n");
}

// --deps-target spells the rule's target as the build tool names the object
// (Ninja: relative to its build folder), wherever the object is written.
TEST(AssemblerDeps, TargetNamedAsGiven) {
    std::string dir = deps_fixture("target", " .FILE \"data.bin\"\n NOP\n");
    std::filesystem::create_directory(dir + "/out");
    ToolResult r = run_tool(tool_path("mixor"),
                            {"--deps", "out/src.obj.d", "--deps-target", "objs/src.obj", "src.asm", "out/src.obj"},
                            dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string abs = std::filesystem::canonical(dir).string();
    EXPECT_EQ(read_text(dir + "/out/src.obj.d"),
              "objs/src.obj: " + abs + "/src.asm " + abs + "/data.bin\n" + abs + "/data.bin:\n");
    EXPECT_TRUE(file_exists(dir + "/out/src.obj"));
}

TEST(AssemblerDeps, NothingWrittenWhenTheRunFails) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::string> args;
        const char* error;  // the stderr line
    } cases[] = {
        {"assembly error", SOURCE + std::string(" FOO\n"), {"--deps", "out.d", "src.asm", "out.obj"},
         "src.asm:5: error: syntax error 'FOO'\n"},
        {"included file missing", " .FILE \"nope.bin\"\n", {"--deps", "out.d", "src.asm", "out.obj"},
         "src.asm:1: error: can't open file 'nope.bin'\n"},
        // Without its rule the object is not written either, so the next
        // build runs the assembler once more.
        {"rule not writable", SOURCE, {"--deps", "no/such/dir/out.d", "src.asm", "out.obj"},
         "no/such/dir/out.d: error: can't write the dependency file; nothing written\n"},
    };
    for (const Case& c : cases) {
        std::string dir = deps_fixture("fails", c.source);
        ToolResult r = run_tool(tool_path("mixor"), c.args, dir, true);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errors, c.error) << c.what;
        EXPECT_FALSE(file_exists(dir + "/out.obj")) << c.what;
        EXPECT_FALSE(file_exists(dir + "/out.d")) << c.what;
    }
}

TEST(AssemblerDeps, OptionsInEitherOrderBeforeTheFileNames) {
    const std::vector<std::string> orders[] = {
        {"--deps", "out.d", "--listing", "out.lst", "src.asm", "out.obj"},
        {"--listing", "out.lst", "--deps", "out.d", "src.asm", "out.obj"},
    };
    for (const auto& args : orders) {
        std::string dir = deps_fixture("order");
        ToolResult r = run_tool(tool_path("mixor"), args, dir);
        EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.output;
        EXPECT_TRUE(file_exists(dir + "/out.d")) << args[0];
        EXPECT_TRUE(file_exists(dir + "/out.lst")) << args[0];
    }
    // Behind the file names the option is an extra argument.
    std::string dir = deps_fixture("behind");
    ToolResult r = run_tool(tool_path("mixor"), {"src.asm", "out.obj", "--deps", "out.d"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Usage: "), std::string::npos);
    EXPECT_FALSE(file_exists(dir + "/out.d"));
}
