#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(OutputFile, OutputsOfARunGoInPlaceTogetherOrNotAtAll) {
    // The second output cannot take its name (a directory stands there):
    // the first, put in place already, is taken back, old file or none.
    namespace fs = std::filesystem;
    for (bool first_exists : {true, false}) {
        std::string dir = scratch_dir("output_file_together");
        std::string first = dir + "/FIRST", second = dir + "/SECOND";
        if (first_exists) write_text(first, "old");
        fs::create_directories(second);
        FILE* a = output_open(first.c_str());
        FILE* b = output_open(second.c_str());
        ASSERT_TRUE(a && b);
        std::fputs("new", a);
        std::fputs("new", b);
        EXPECT_FALSE(output_commit());
        EXPECT_EQ(file_exists(first), first_exists);
        if (first_exists) {
            EXPECT_EQ(read_text(first), "old");
        }
        EXPECT_TRUE(fs::is_directory(second));
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

        // Both writable: both replaced by one commit.
        fs::remove(second);
        a = output_open(first.c_str());
        b = output_open(second.c_str());
        std::fputs("one", a);
        std::fputs("two", b);
        EXPECT_TRUE(output_close(b));
        EXPECT_TRUE(output_commit());
        EXPECT_EQ(read_text(first), "one");
        EXPECT_EQ(read_text(second), "two");
    }
}

TEST(OutputFile, WhatARunTakesBackIsWhatStoodUnderTheName) {
    // The first output replaces a symbolic link, which no exchange of names
    // covers (nor one on a file system that cannot exchange names); the
    // second cannot take its name. The link stands again, its target
    // untouched, and no temporary or second name is left.
    namespace fs = std::filesystem;
    std::string dir = scratch_dir("output_file_take_back");
    std::string first = dir + "/FIRST", second = dir + "/SECOND";
    write_text(dir + "/TARGET", "target");
    fs::create_symlink("TARGET", first);
    fs::create_directories(second);
    FILE* a = output_open(first.c_str());
    FILE* b = output_open(second.c_str());
    ASSERT_TRUE(a && b);
    std::fputs("new", a);
    std::fputs("new", b);
    EXPECT_FALSE(output_commit());
    ASSERT_TRUE(fs::is_symlink(first));
    EXPECT_EQ(fs::read_symlink(first), "TARGET");
    EXPECT_EQ(read_text(dir + "/TARGET"), "target");
    EXPECT_TRUE(fs::is_directory(second));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND", "TARGET"}));

    // Put in place, the new file takes the link's name and the link's second
    // name goes.
    fs::remove(second);
    a = output_open(first.c_str());
    std::fputs("one", a);
    EXPECT_TRUE(output_commit());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(first)));
    EXPECT_EQ(read_text(first), "one");
    names.clear();
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "TARGET"}));
}

TEST(OutputFile, SameFileByInodeOrByTheEntryANewFileWouldTake) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir("output_file_same");
    write_text(dir + "/IN", "x");
    fs::create_hard_link(dir + "/IN", dir + "/LINK");
    fs::create_directories(dir + "/sub");
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir + "/IN", dir + "/LINK", true},
        {dir + "/IN", dir + "/sub/../IN", true},
        {dir + "/NEW", dir + "/sub/../NEW", true},   // neither exists yet: one entry
        {dir + "/NEW", dir + "/sub/NEW", false},
        {dir + "/NEW", dir + "/IN", false},           // one exists, one not
        {dir + "/no/dir/X", dir + "/no/dir/X", true},  // no folder: the same spelling
        {dir + "/no/dir/X", dir + "/no/dir/Y", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_file(c.a.c_str(), c.b.c_str()), c.same) << c.a << " " << c.b;
}

TEST(OutputFile, UnwritableDirectoryFailsToOpen) {
    EXPECT_EQ(output_open("/nonexistent-dir/OUT.BIN"), nullptr);
}

}  // namespace
