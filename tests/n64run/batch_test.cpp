// n64run --batch FILE: the runs of a file's lines in one n64run, each line's
// output prefixed, each run's status as alone, the batch's the highest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_run.h"
#include "pictures.h"
#include "tool_run.h"

namespace {

// Every line of text with the prefix before it.
std::string prefixed(const std::string& prefix, const std::string& text) {
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t nl = text.find('\n', start);
        out += prefix + text.substr(start, nl + 1 - start);
        start = nl + 1;
    }
    return out;
}

TEST(N64RunBatch, EachLineRunsAsAloneWithItsOutputPrefixed) {
    NEED_EMULATOR();
    std::string text = build_program("text", {"text.c"});
    std::string count = build_program("count", {"count.c", "places.asm"});
    std::string crash = build_program("wild", {"wild.c", "wild.asm"});
    std::string exit7 = build_source("exit7", "void main() {\n    test_exit(7);\n}\n");
    std::string dir = scratch_dir("n64run_batch");
    // An image whose name holds a blank, quoted in the file.
    write_file(dir + "/my count.V64", read_file(count));
    struct Line {
        std::vector<std::string> args;  // as the file's line gives them, and for the run alone
        int status;
    } lines[] = {
        {{"--frames", "10", "--dump", "0x80300000:2", "\"" + dir + "/my count.V64\""}, 0},
        {{text}, 0},
        {{"--frames", "0", count}, 2},
        {{"--frames", "5", "--expect", "0x80300000=9", count}, 1},
        {{exit7}, 7},
        {{"--frames", "100", crash}, 5},
    };
    std::string file = "# one run a line\n\n";
    std::string output, errors;
    int line_number = 3;
    for (const Line& l : lines) {
        std::vector<std::string> alone;
        for (const std::string& a : l.args) {
            file += a + " ";
            alone.push_back(a[0] == '"' ? a.substr(1, a.size() - 2) : a);
        }
        file += line_number % 2 ? "\n" : "\r\n";
        ToolResult r = run(alone);
        EXPECT_EQ(r.status, l.status) << r.errors;
        std::string prefix = "[";  // appended: GCC 12 warns wrongly about "[" + a temporary
        prefix += std::to_string(line_number++) + "] ";
        output += prefixed(prefix, r.output);
        errors += prefixed(prefix, r.errors);
        if (r.status != 0) errors += prefix + "n64run: the run ended with status " + std::to_string(r.status) + "\n";
    }
    write_text(dir + "/runs.txt", file);
    ToolResult batch = run({"--batch", dir + "/runs.txt"});
    EXPECT_EQ(batch.status, 7);  // the highest
    EXPECT_EQ(batch.output, output);
    EXPECT_EQ(batch.errors, errors);
}

TEST(N64RunBatch, AFileThatCannotBeReadRunsNothing) {
    if (n64run_path().empty()) GTEST_SKIP() << "n64run was not built";
    std::string dir = scratch_dir("n64run_batch_bad");
    write_text(dir + "/open.txt", "--frames 1 NONE.V64\n--frames 1 \"NO END.V64\n");
    struct Case {
        std::string file, message;
    } cases[] = {
        {dir + "/open.txt", dir + "/open.txt:2: a quote is not closed"},
        {dir + "/none.txt", "cannot open batch file " + dir + "/none.txt"},
        {"/dev/zero", "batch file /dev/zero is larger than 256 MiB"},
    };
    for (const Case& c : cases) {
        ToolResult r = run({"--batch", c.file});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.output, "") << c.file;
        EXPECT_EQ(r.errors, "n64run: " + c.message + "\n") << c.file;
    }
}

}  // namespace
