// Reading a text file whole: each way it can end, and lines taken apart
// with and without a last LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"
#include "whole_file.h"

namespace {

TEST(WholeFile, EachOutcomeOfARead) {
    std::string dir = scratch_dir("whole_file");
    write_text(dir + "/four.txt", "abcd");
    // The limit is inclusive: four bytes pass at 4 and are too_large at 3. /dev/zero never ends,
    // so only a read that stops by its own byte count can return, and a directory exists yet has
    // no bytes to read.
    struct Case {
        std::string path;
        size_t max_bytes;
        WholeFileRead outcome;
        std::string text;
    } cases[] = {
        {dir + "/four.txt", 4, WholeFileRead::ok, "abcd"},
        {dir + "/four.txt", 3, WholeFileRead::too_large, ""},
        {"/dev/zero", 1 << 20, WholeFileRead::too_large, ""},
        {dir, 4, WholeFileRead::cannot_read, ""},
        {dir + "/none.txt", 4, WholeFileRead::cannot_open, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a failed read which leaves the old text in place is caught.
        std::string text = "left over";
        EXPECT_EQ(read_whole_file(c.path, &text, c.max_bytes), c.outcome) << c.path << " " << c.max_bytes;
        EXPECT_EQ(text, c.text) << c.path << " " << c.max_bytes;
    }
}

TEST(WholeFile, LinesWithAndWithoutALastLineFeed) {
    // A last LF ends "three\r" without adding an empty fourth line, while the CR stays in the
    // line.
    for (const std::string& text : {std::string("one\n\nthree\r\n"), std::string("one\n\nthree\r")}) {
        std::vector<std::string> lines;
        std::string line;
        for (size_t at = 0; next_text_line(text, &at, &line);) lines.push_back(line);
        EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three\r"})) << text;
    }
}

}  // namespace
