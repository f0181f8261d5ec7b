#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "objfmt.h"
#include "tool_run.h"

namespace {

// Writes through fn into a scratch file and returns its bytes.
template <typename Fn>
std::vector<uint8_t> written(const std::string& name, Fn fn) {
    std::string path = scratch_dir("objfmt_" + name) + "/OUT.OBJ";
    FILE* f = std::fopen(path.c_str(), "wb");
    fn(f);
    std::fclose(f);
    return read_file(path);
}

FILE* open_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = scratch_dir("objfmt_" + name) + "/IN.OBJ";
    write_file(path, bytes);
    return std::fopen(path.c_str(), "rb");
}

TEST(ObjectFormat, SubObjectWithOneProcedure) {
    const uint8_t code[] = {0x03, 0xE0, 0x00, 0x08};
    auto bytes = written("sub", [&](FILE* f) {
        write_kind(f, OBJ_KIND_SUB);
        write_count(f, 1);
        write_link_record(f, "main", 0);
        for (int t = 0; t < 4; t++) write_count(f, 0);
        write_code(f, 4, code);
    });
    EXPECT_EQ(bytes, hex_bytes("53 00 01 6D 61 69 6E 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 04 03 E0 00 08"));
}

TEST(ObjectFormat, EmptyObjectIsFifteenBytes) {
    auto bytes = written("empty", [&](FILE* f) {
        write_kind(f, OBJ_KIND_MAIN);
        for (int t = 0; t < 5; t++) write_count(f, 0);
        write_code(f, 0, nullptr);
    });
    EXPECT_EQ(bytes, hex_bytes("4D 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(ObjectFormat, NamesAndFixups) {
    std::string n27(27, 'x');
    std::string n40(40, 'y');
    auto bytes = written("names", [&](FILE* f) {
        write_link_record(f, n27.c_str(), 0x80001000);
        write_link_record(f, n40.c_str(), 0x12345678);  // cut after 32 bytes, no NUL
        write_fixup(f, 0x10, 0x1FC);
    });
    ASSERT_EQ(bytes.size(), 28u + 4 + 32 + 4 + 8);
    EXPECT_EQ(bytes[27], 0);
    EXPECT_EQ(word_at(bytes, 28), 0x80001000u);
    EXPECT_EQ(word_at(bytes, 64), 0x12345678u);
    EXPECT_EQ(word_at(bytes, 68), 0x10u);
    EXPECT_EQ(word_at(bytes, 72), 0x1FCu);
}

TEST(ObjectFormat, ReaderReadsWhatTheWriterWrote) {
    FILE* f = open_bytes("read", hex_bytes("53 00 01 6D 61 69 6E 00 00 00 00 2A 00 00 00 00 00 00 00 01 "
                                           "00 00 00 10 00 00 01 FC 00 00 00 04 03 E0 00 08"));
    ASSERT_NE(f, nullptr);
    uint8_t kind;
    uint16_t count;
    char name[OBJ_NAME_MAX + 1];
    uint32_t value, pos, target, length;
    bool terminated;
    ASSERT_TRUE(read_kind(f, &kind));
    EXPECT_EQ(kind, OBJ_KIND_SUB);
    ASSERT_TRUE(read_count(f, &count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(read_link_record(f, name, &value, &terminated));
    EXPECT_STREQ(name, "main");
    EXPECT_TRUE(terminated);
    EXPECT_EQ(value, 42u);
    for (int t = 0; t < 3; t++) {
        ASSERT_TRUE(read_count(f, &count));
        EXPECT_EQ(count, 0);
    }
    ASSERT_TRUE(read_count(f, &count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(read_fixup(f, &pos, &target));
    EXPECT_EQ(pos, 0x10u);
    EXPECT_EQ(target, 0x1FCu);
    ASSERT_TRUE(read_code_length(f, &length));
    ASSERT_EQ(length, 4u);
    uint8_t code[4];
    ASSERT_TRUE(read_bytes(f, code, 4));
    EXPECT_EQ(load_be32(code), 0x03E00008u);
    std::fclose(f);
}

TEST(ObjectFormat, ReaderReportsEveryEarlyEnd) {
    uint8_t kind;
    uint16_t count;
    char name[OBJ_NAME_MAX + 1];
    uint32_t value, a, b;
    bool terminated;
    FILE* f = open_bytes("short0", {});
    EXPECT_FALSE(read_kind(f, &kind));
    std::fclose(f);
    f = open_bytes("short1", {0x00});
    EXPECT_FALSE(read_count(f, &count));
    std::fclose(f);
    f = open_bytes("short2", hex_bytes("6D 61 69"));  // name without its NUL
    EXPECT_FALSE(read_link_record(f, name, &value, &terminated));
    EXPECT_STREQ(name, "mai");
    std::fclose(f);
    f = open_bytes("short3", hex_bytes("61 00 00 00 00"));  // value cut short
    EXPECT_FALSE(read_link_record(f, name, &value, &terminated));
    std::fclose(f);
    f = open_bytes("short4", hex_bytes("00 00 00 01 00 00 00"));
    EXPECT_FALSE(read_fixup(f, &a, &b));
    std::fclose(f);
    f = open_bytes("short5", hex_bytes("01 02"));
    uint8_t buf[3];
    EXPECT_FALSE(read_bytes(f, buf, 3));
    std::fclose(f);
}

TEST(ObjectFormat, UnterminatedNameStopsAfterThirtyTwoBytes) {
    std::vector<uint8_t> bytes(32, 'z');
    for (uint8_t b : hex_bytes("00 00 00 07")) bytes.push_back(b);
    FILE* f = open_bytes("long", bytes);
    char name[OBJ_NAME_MAX + 1];
    uint32_t value;
    bool terminated;
    ASSERT_TRUE(read_link_record(f, name, &value, &terminated));
    EXPECT_FALSE(terminated);
    EXPECT_EQ(std::string(name), std::string(32, 'z'));
    EXPECT_EQ(value, 7u);
    std::fclose(f);
}

// The readers over a file in memory give what the stream readers give, at
// every early end and at the 32-byte name limit.
TEST(ObjectFormat, MemoryReadersAgreeWithStreamReaders) {
    std::vector<std::vector<uint8_t>> inputs = {
        {}, hex_bytes("6D 61 69"), hex_bytes("61 00 00 00 00"), hex_bytes("61 00 00 00 00 2A"),
        hex_bytes("00 01 02 03 04"), std::vector<uint8_t>(31, 'q'), std::vector<uint8_t>(36, 'z'),
    };
    int n = 0;
    for (const std::vector<uint8_t>& bytes : inputs) {
        std::string file = "agree" + std::to_string(n++);
        FILE* f = open_bytes(file, bytes);
        ObjCursor c{bytes.data(), bytes.size(), 0};
        char name_f[OBJ_NAME_MAX + 1], name_c[OBJ_NAME_MAX + 1];
        uint32_t value_f = 0, value_c = 0;
        bool term_f = false, term_c = false;
        bool ok_f = read_link_record(f, name_f, &value_f, &term_f);
        bool ok_c = read_link_record(c, name_c, &value_c, &term_c);
        EXPECT_EQ(ok_f, ok_c) << file;
        EXPECT_STREQ(name_f, name_c) << file;
        EXPECT_EQ(term_f, term_c) << file;
        if (ok_f) {
            EXPECT_EQ(value_f, value_c) << file;
        }
        // What follows the record reads alike too.
        uint16_t count_f = 0, count_c = 0;
        EXPECT_EQ(read_count(f, &count_f), read_count(c, &count_c)) << file;
        EXPECT_EQ(count_f, count_c) << file;
        std::rewind(f);
        c.pos = 0;
        uint8_t buf[5];
        bool whole = read_bytes(f, buf, 5);
        const uint8_t* p = read_bytes(c, 5);
        EXPECT_EQ(whole, p != nullptr) << file;
        if (whole && p) {
            EXPECT_EQ(std::memcmp(buf, p, 5), 0) << file;
        }
        std::fclose(f);
    }
}

}  // namespace
