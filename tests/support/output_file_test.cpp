#include <gtest/gtest.h>

#include <filesystem>

#include "output_file.h"
#include "tool_run.h"

namespace {

TEST(OutputFile, CommitReplacesAndAbandonKeepsTheOldFile) {
    std::string dir = scratch_dir("output_file");
    std::string path = dir + "/OUT.BIN";
    write_text(path, "old");

    FILE* f = output_open(path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("partial", f);
    output_abandon();
    EXPECT_EQ(read_text(path), "old");

    f = output_open(path.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    EXPECT_TRUE(output_commit());
    EXPECT_EQ(read_text(path), "new");

    // Nothing but the file itself is left in the directory.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST(OutputFile, UnwritableDirectoryFailsToOpen) {
    EXPECT_EQ(output_open("/nonexistent-dir/OUT.BIN"), nullptr);
}

}  // namespace
