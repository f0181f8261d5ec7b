// Compile time grows with the source, not with its square: a source eight
// times larger takes about eight times longer, whatever the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "compile_helpers.h"

namespace {

// Procedures with declarations, labels, gotos, calls and many distinct
// names, so that every look-up table grows with the source; comments keep
// the variable references within their table.
std::string program(size_t bytes) {
    std::string s;
    for (int p = 0; s.size() < bytes; p++) {
        std::string n = std::to_string(p);
        s += "u32 v" + n + ";\nu8 buf" + n + "[8];\n";
        s += "/* " + std::string(300, '*') + " */\n// " + std::string(100, '/') + "\n";
        s += "void proc" + n + "(u32 a, u32 b) {\nl" + n + ":\n";
        s += " v" + n + " = v" + n + " + a * b - 3 << 1;\n";
        s += " buf" + n + "[a] = v" + n + " / 7 + buf" + n + "[b];\n";
        s += " if (v" + n + " < 100) {\n  v" + n + " += 1;\n  goto l" + n + ";\n }\n";
        s += " proc" + n + "(v" + n + ", 2);\n}\n";
    }
    s = crlf(s);
    return s.substr(0, s.rfind("u32 v", bytes));
}

double compile_seconds(const std::string& dir, const std::string& source, Compiled* out) {
    auto start = std::chrono::steady_clock::now();
    *out = compile_text(dir, source);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(CompilerSpeed, LargeSourcesCompileInLinearTime) {
    Compiled small, large;
    std::string small_source = program(128 * 1024);
    std::string large_source = program(1040000);
    compile_seconds("speed_warm", small_source, &small);  // warm caches
    double t_small = compile_seconds("speed_small", small_source, &small);
    double t_large = compile_seconds("speed_large", large_source, &large);
    ASSERT_EQ(large.status, 0) << large.output.substr(0, 400);
    ASSERT_EQ(small.status, 0);
    ASSERT_GT(large_source.size(), 1000u * 1024);
    // Linear is a ratio near 8 (less with start-up costs); quadratic near 60.
    EXPECT_LT(t_large / t_small, 24.0) << t_small << " s vs " << t_large << " s";
}

// A megabyte of nothing but ";" is a million empty statements; each must
// cost about what a character of an ordinary program costs, not a re-read
// of the characters behind it (that made it 10 times the program's time).
TEST(CompilerSpeed, AMegabyteOfEmptyStatementsCostsAboutAsMuchAsAProgram) {
    Compiled program_run, empty_run;
    std::string source = program(1040000), empty(1048000, ';');
    auto best = [](const std::string& dir, const std::string& text, Compiled* out) {
        double t = 1e9;
        for (int i = 0; i < 3; i++) t = std::min(t, compile_seconds(dir, text, out));
        return t;
    };
    double t_program = best("speed_program", source, &program_run);
    double t_empty = best("speed_empty", empty, &empty_run);
    ASSERT_EQ(program_run.status, 0);
    ASSERT_EQ(empty_run.status, 0) << empty_run.output.substr(0, 400);
    EXPECT_LT(t_empty / t_program, 5.0) << t_program << " s vs " << t_empty << " s";
}

}  // namespace
