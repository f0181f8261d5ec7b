// The linker's index of first definitions: names are whole up to their 28
// bytes, a word at a time, and the first one added wins.
#include <gtest/gtest.h>

#include <string>

#include "linker.h"

namespace {

const uint32_t* find(LinkIndex& ix, const std::string& name) { return link_index_find(ix, link_key(name)); }

TEST(LinkIndexes, FirstNameWinsAndNamesAreWholeAtEveryWordBoundary) {
    LinkIndex ix;
    link_index_init(ix, 4);  // grows past its first size
    for (uint32_t n = 0; n < 3000; n++)
        ASSERT_TRUE(link_index_add(ix, link_key(std::string(1, 'n').append(std::to_string(n))), n));
    EXPECT_TRUE(link_index_add(ix, link_key("n17"), 99));  // kept, but the first n17 wins
    // Names of one stem, ending before, at and after each word's end.
    const std::string stem = "abcdefghijklmnopqrstuvwxyz\x80\xFF";
    for (size_t length : {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 27, 28})
        ASSERT_TRUE(link_index_add(ix, link_key(stem.substr(0, length)), static_cast<uint32_t>(1000 + length)));
    EXPECT_TRUE(link_index_add(ix, link_key(stem + "more"), 1));  // its first 28 bytes came before
    EXPECT_TRUE(link_index_add(ix, link_key(""), 5));
    EXPECT_EQ(*find(ix, "n5"), 5u);
    // Names added after a look-up are placed at the next one.
    EXPECT_TRUE(link_index_add(ix, link_key("late"), 6));
    EXPECT_TRUE(link_index_add(ix, link_key("n5"), 7));

    struct Case {
        std::string name;
        bool found;
        uint32_t value;
    } cases[] = {{"n17", true, 17},          {"n1", true, 1},          {"n2999", true, 2999},
                 {"n", false, 0},            {"N17", false, 0},        {"n3000", false, 0},
                 {stem.substr(0, 8), true, 1008},  {stem.substr(0, 9), true, 1009},
                 {stem.substr(0, 10), false, 0},   {stem.substr(0, 24), true, 1024},
                 {stem.substr(0, 26), false, 0},   {stem.substr(0, 28), true, 1028},
                 {stem + "tail", true, 1028},      {"", true, 5},
                 {"late", true, 6},                {"n5", true, 5}};
    for (const Case& c : cases) {
        const uint32_t* v = find(ix, c.name);
        EXPECT_EQ(v != nullptr, c.found) << c.name;
        if (v && c.found) {
            EXPECT_EQ(*v, c.value) << c.name;
        }
    }
}

TEST(LinkIndexes, HoldsItsLastAdditionAndRefusesTheNext) {
    LinkIndex ix;
    link_index_init(ix, 16384);
    for (uint32_t n = 0; n < 65535; n++)
        ASSERT_TRUE(link_index_add(ix, link_key(std::string(1, 'x').append(std::to_string(n))), n)) << n;
    EXPECT_FALSE(link_index_add(ix, link_key("y"), 1));
    EXPECT_EQ(find(ix, "y"), nullptr);
    for (uint32_t n : {0u, 1u, 32767u, 65533u, 65534u}) {
        const uint32_t* v = find(ix, std::string(1, 'x').append(std::to_string(n)));
        ASSERT_NE(v, nullptr) << n;
        EXPECT_EQ(*v, n);
    }
}

}  // namespace
