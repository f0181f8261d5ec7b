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

TEST(OutputFile, WhateverHoldsTheNameIsReplacedLikeByRename) {
    // What stood under the final name, and what commit leaves: the new file
    // under the name, other names of the old file and a link's target
    // untouched, a directory kept with the commit failing; never a
    // temporary file.
    namespace fs = std::filesystem;
    enum Kind { NOTHING, FILE_, HARD_LINKED, SYMLINK, DIRECTORY, DEVICE_LINK };
    for (Kind kind : {NOTHING, FILE_, HARD_LINKED, SYMLINK, DIRECTORY, DEVICE_LINK}) {
        SCOPED_TRACE(kind);
        std::string dir = scratch_dir("output_file_kind");
        std::string path = dir + "/OUT.BIN";
        if (kind == FILE_ || kind == HARD_LINKED) write_text(path, "old");
        if (kind == HARD_LINKED) fs::create_hard_link(path, dir + "/OTHER");
        if (kind == SYMLINK) {
            write_text(dir + "/TARGET", "target");
            fs::create_symlink("TARGET", path);
        }
        if (kind == DIRECTORY) fs::create_directories(path + "/inside");
        // A link to /dev/null: written through, the device left a device
        // (were it replaced, only the link would go).
        if (kind == DEVICE_LINK) fs::create_symlink("/dev/null", path);

        FILE* f = output_open(path.c_str());
        ASSERT_NE(f, nullptr);
        std::fputs("new", f);
        bool committed = output_commit();
        if (kind == DIRECTORY) {
            EXPECT_FALSE(committed);
            EXPECT_TRUE(fs::is_directory(path + "/inside"));
        } else if (kind == DEVICE_LINK) {
            EXPECT_TRUE(committed);
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_TRUE(fs::is_character_file("/dev/null"));
        } else {
            EXPECT_TRUE(committed);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_EQ(read_text(path), "new");
        }
        if (kind == HARD_LINKED) {
            EXPECT_EQ(read_text(dir + "/OTHER"), "old");
        }
        if (kind == SYMLINK) {
            EXPECT_EQ(read_text(dir + "/TARGET"), "target");
        }
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST(OutputFile, UnwritableDirectoryFailsToOpen) {
    EXPECT_EQ(output_open("/nonexistent-dir/OUT.BIN"), nullptr);
}

}  // namespace
