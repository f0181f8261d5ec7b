// The linker's stages driven in-process: reading and rebasing of loaded
// records, the instruction-pair patch, name matching, resolution after a
// problem report and the image name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "linker.h"
#include "object_fixture.h"
#include "runtime.h"

namespace {

class LinkStages : public ::testing::Test {
protected:
    void SetUp() override {
        ems_reset();
        link_reset();
        support_startup();
        link_begin();
        linker.image_pos = 0;
        write_start_stub();
    }
    void TearDown() override {
        link_end();
        support_shutdown();
        EXPECT_EQ(ems_live_allocations(), 0u);
    }
    std::string object_file(const std::string& name, const ObjectFixture& object) {
        std::string path = scratch_dir("linker/stages_" + name) + "/" + name + ".obj";
        write_object(path, object);
        return path;
    }
    uint32_t word(uint32_t pos) {
        linker.image_pos = pos;
        return image_get_word();
    }
};

TEST_F(LinkStages, RecordsAreRebasedByTheirTable) {
    ObjectFixture main_obj{.kind = 'M',
                        .procs = {{"rel", 0x10}, {"abs", 0x80001000}, {"high", 0x10000000}},
                        .calls = {{"c", 0x90000000}},
                        .vars = {{"v", 0x10}, {"va", 0x80001000}},
                        .seeks = {{"s", 0xF0000004}},
                        .code = code_words({1, 2, 3, 4, 5, 6})};
    ObjectFixture empty_obj{};
    ObjectFixture sub_obj{.procs = {{"sub", 0}}, .vars = {{"sv", 4}}, .code = code_words({7})};
    ASSERT_TRUE(load_object(object_file("main", main_obj).c_str()));
    ASSERT_TRUE(load_object(object_file("empty", empty_obj).c_str()));
    ASSERT_TRUE(load_object(object_file("sub", sub_obj).c_str()));

    EXPECT_EQ(table_record(TABLE_PROCS, 0).value, 0x4Cu);  // base 60 added
    EXPECT_EQ(table_record(TABLE_PROCS, 1).value, 0x80001000u);
    EXPECT_EQ(table_record(TABLE_PROCS, 2).value, 0x10000000u);
    EXPECT_EQ(table_record(TABLE_CALLS, 0).value, STUB_MAIN_CALL);  // the stub's "main"
    EXPECT_STREQ(table_record(TABLE_CALLS, 0).name, "main");
    EXPECT_EQ(table_record(TABLE_CALLS, 1).value, 0x9000003Cu);  // rebased despite its top bits
    EXPECT_EQ(table_record(TABLE_VARS, 0).value, 0x8020008Cu);
    EXPECT_EQ(table_record(TABLE_VARS, 1).value, 0x80001000u);
    EXPECT_EQ(table_record(TABLE_SEEKS, 0).value, 0xF0000040u);
    // The empty object added nothing, so the SUB object starts right after
    // the MAIN object's 24 bytes.
    EXPECT_EQ(table_record(TABLE_PROCS, 3).value, 60u + 24u);
    EXPECT_EQ(table_record(TABLE_VARS, 2).value, IMAGE_BASE + 60 + 24 + 4);
    EXPECT_EQ(linker.image_pos, 60u + 28u);
    EXPECT_EQ(linker.object_count, 3u);
    ASSERT_EQ(linker.object_tally.size(), 3u);
    EXPECT_EQ(linker.object_tally[0].procs, 3u);
    EXPECT_EQ(linker.object_tally[1].procs, 0u);
    EXPECT_EQ(word(60), 1u);
    EXPECT_EQ(word(84), 7u);
}

struct PairCase {
    uint32_t address;
    bool carry, gap;
    uint32_t expect_first, expect_second, expect_third;
};

TEST_F(LinkStages, PatchPairWritesHalvesWithCarryAndGap) {
    const PairCase cases[] = {
        {0x80218010, true, false, 0x3C018022, 0x24218010, 0xAAAA5555},   // carry taken
        {0x80218010, false, false, 0x3C018021, 0x24218010, 0xAAAA5555},  // carry not asked for
        {0x80207FFF, true, false, 0x3C018020, 0x24217FFF, 0xAAAA5555},   // below 0x8000: no carry
        {0x80208000, true, false, 0x3C018021, 0x24218000, 0xAAAA5555},
        {0xFFFF8000, true, false, 0x3C010000, 0x24218000, 0xAAAA5555},   // high half wraps
        {0x80208000, false, true, 0x3C018020, 0x2421FFFF, 0xAAAA8000},   // gap: middle word kept
        {0x80208000, true, true, 0x3C018021, 0x2421FFFF, 0xAAAA8000},
    };
    for (const PairCase& c : cases) {
        linker.image_pos = 60;
        image_put_word(0x3C01FFFF);
        image_put_word(0x2421FFFF);
        image_put_word(0xAAAA5555);
        patch_pair(60, c.address, c.carry, c.gap);
        EXPECT_EQ(linker.image_pos, c.gap ? 72u : 68u);
        EXPECT_EQ(word(60), c.expect_first) << std::hex << c.address << c.carry << c.gap;
        EXPECT_EQ(word(64), c.expect_second) << std::hex << c.address << c.carry << c.gap;
        EXPECT_EQ(word(68), c.expect_third) << std::hex << c.address << c.carry << c.gap;
    }
}

TEST_F(LinkStages, WordAccessAtUnalignedPositionsUsesTheWordBelow) {
    linker.image_pos = 60;
    image_put_word(0x11223344);
    linker.image_pos = 63;
    EXPECT_EQ(image_get_word(), 0x11223344u);
    EXPECT_EQ(linker.image_pos, 67u);
    patch_pair(62, 0x80208000, false, false);
    EXPECT_EQ(word(60), 0x11228020u);
}

TEST_F(LinkStages, FixupsCarryAndStayInsideTheirObject) {
    // Two pairs; targets are object-relative like the positions.
    ObjectFixture obj{.kind = 'M',
                   .fixups = {{0, 0x7FC0 - 60 + 0x10}, {8, 0x4}},
                   .code = code_words({0x3C040000, 0x24840000, 0x3C050000, 0x34A50000})};
    ASSERT_TRUE(load_object(object_file("fix", obj).c_str()));
    // 0x7F94 + base 60 + IMAGE_BASE = 0x80208010: low half >= 0x8000.
    EXPECT_EQ(word(60), 0x3C048021u);
    EXPECT_EQ(word(64), 0x24848010u);
    EXPECT_EQ(word(68), 0x3C058020u);
    EXPECT_EQ(word(72), 0x34A50080u);
    EXPECT_EQ(linker.image_pos, 76u);
}

// Code goes into the image a page at a time, its pairs patched page by
// page. Whatever the pairs' places (one reaching below an unaligned base
// into the object before, pairs across page boundaries, overlapping pairs
// in either order), every word must be what patching the finished code in
// list order gives.
TEST_F(LinkStages, FixupPairsAcrossPagesPatchAsInListOrder) {
    const uint32_t base = 0x3FF5;  // off the word grid, 11 bytes before page 1
    ObjectFixture before{.code = std::vector<uint8_t>(base - 60, 0x11)};
    ObjectFixture obj{.fixups = {{0, 0x10},           // first word holds the object before's last bytes
                                 {7, 0x1234},         // 0x3FFC / 0x4000: across the page boundary
                                 {0x4007, 0x8010},    // 0x7FFC / 0x8000, a low half with its top bit set
                                 {0x100B, 0x20},      // 0x5000 / 0x5004
                                 {0x100F, 0x9000},    // 0x5004 / 0x5008: its first word is the pair before's second
                                 {0x200F, 0x30},      // 0x6004 / 0x6008
                                 {0x200B, 0x40},      // 0x6000 / 0x6004, later: wins 0x6004
                                 {0x100B, 0x50}},     // the first pair again, last: wins 0x5000 and 0x5004
                      .code = {}};
    for (uint32_t i = 0; i < 0x8100; i++) obj.code.push_back(static_cast<uint8_t>(i * 7 + 3));
    ASSERT_TRUE(load_object(object_file("before", before).c_str()));
    ASSERT_TRUE(load_object(object_file("pages", obj).c_str()));
    const uint32_t end = base + static_cast<uint32_t>(obj.code.size());
    EXPECT_EQ(linker.image_pos, end);

    std::vector<uint8_t> model(end, 0x11);
    std::copy(obj.code.begin(), obj.code.end(), model.begin() + base);
    for (auto [position, target] : obj.fixups) {
        uint32_t at = (position + base) & ~3u, address = target + base + IMAGE_BASE;
        uint32_t high = address >> 16, low = address & 0xFFFF;
        if (low >= 0x8000) high = (high + 1) & 0xFFFF;
        model[at + 2] = static_cast<uint8_t>(high >> 8);
        model[at + 3] = static_cast<uint8_t>(high);
        model[at + 6] = static_cast<uint8_t>(low >> 8);
        model[at + 7] = static_cast<uint8_t>(low);
    }
    for (uint32_t at = 60; at + 4 <= end; at += 4) {
        uint32_t expect = static_cast<uint32_t>(model[at]) << 24 | model[at + 1] << 16 | model[at + 2] << 8 |
                          model[at + 3];
        ASSERT_EQ(word(at), expect) << std::hex << at;
    }
}

TEST_F(LinkStages, JalTargetFieldStaysWithinItsBits) {
    add_proc("main", 0x3C);
    add_proc("abs", 0x80001000);
    add_proc("far", 0x0FFFFF3C);  // an offset far beyond the image
    add_call("abs", 0);
    add_call("far", 4);
    linker.image_size = 60;
    linker.error_count = 0;
    connect_calls();
    EXPECT_EQ(linker.error_count, 0u);
    EXPECT_EQ(word(0x28), 0x0C08001Fu);
    EXPECT_EQ(word(0), 0x0C000400u);
    // (0x80200040 + 0x0FFFFF3C) >> 2 cut to 26 bits; the opcode stays jal.
    EXPECT_EQ(word(4), 0x0C07FFDFu);
}

TEST_F(LinkStages, LongNamesMatchOnTheirFirst28Bytes) {
    const std::string stem(28, 'n');
    char a[33] = {}, b[33] = {}, c[33] = {};
    std::strcpy(a, (stem + "AAAA").c_str());  // 32 bytes, no NUL in its first 28
    std::strcpy(b, (stem + "B").c_str());
    std::strcpy(c, std::string(26, 'n').append("X").c_str());  // 27 characters
    add_proc(a, 0x100);
    add_proc(c, 0x200);
    ASSERT_TRUE(find_proc(b));
    EXPECT_EQ(linker.found_value, 0x100u);
    EXPECT_EQ(std::string(table_record(TABLE_PROCS, 0).name, 28), stem);
    EXPECT_FALSE(find_proc(std::string(26, 'n').append("Y").c_str()));
    EXPECT_FALSE(find_proc(std::string(26, 'n').c_str()));
    EXPECT_FALSE(find_proc("MAIN"));
}

TEST_F(LinkStages, A32ByteNameWithoutNulIsFollowedByItsValue) {
    const std::string name(32, 'q');
    ObjectFixture obj{.kind = 'M', .procs = {{name, 0x10}}, .code = code_words({0})};
    std::vector<uint8_t> bytes = object_bytes(obj);
    ASSERT_EQ(bytes.size(), 1u + 2 + 32 + 4 + 2 * 4 + 4 + 4);
    ASSERT_TRUE(load_object(object_file("long", obj).c_str()));
    EXPECT_EQ(table_record(TABLE_PROCS, 0).value, 0x4Cu);
    ASSERT_TRUE(find_proc(std::string(28, 'q').c_str()));
    EXPECT_EQ(linker.found_value, 0x4Cu);
}

// A record's name field is the same whether the record is read with more
// than its longest form still ahead in the file or lies at the very end of
// the data: the first 28 bytes, zeros from the NUL on (the values' bytes
// behind the NUL are not zero, so none of them may leak in).
TEST_F(LinkStages, NameFieldsAreTheSameFromEveryPlaceInTheFile) {
    const char fills[] = {'a', '\x01', '\x7F', '\x80', '\xFF'};
    uint32_t k = 0;
    for (char fill : fills) {
        for (size_t length = 0; length <= 33; length++, k++) {
            const std::string name(length, fill);  // 33 is written as 32 bytes without a NUL
            SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " length " << length);
            ObjectFixture ahead{.procs = {{name, 0x0ABBCC10}}, .code = std::vector<uint8_t>(64, 0x5A)};
            ASSERT_TRUE(load_object(object_file("ahead", ahead).c_str()));
            // The file ends right behind the SEEKS record (its FIXUPS count
            // is missing), so loading stops there with the record appended.
            std::vector<uint8_t> bytes = object_bytes(ObjectFixture{.seeks = {{name, 0x0ADDEE20}}});
            bytes.resize(bytes.size() - 6);
            std::string path = scratch_dir("linker/stages_last") + "/last.obj";
            write_file(path, bytes);
            testing::internal::CaptureStdout();
            EXPECT_FALSE(load_object(path.c_str()));
            testing::internal::GetCapturedStdout();

            char field[SLOT_NAME_SIZE] = {};
            std::memcpy(field, name.data(), std::min<size_t>(name.size(), SLOT_NAME_SIZE));
            SymbolSlot first = table_record(TABLE_PROCS, k), last = table_record(TABLE_SEEKS, k);
            EXPECT_EQ(std::memcmp(first.name, field, SLOT_NAME_SIZE), 0);
            EXPECT_EQ(std::memcmp(last.name, field, SLOT_NAME_SIZE), 0);
            EXPECT_EQ(first.value - linker.map_objects[2 * k].base, 0x0ABBCC10u);
            EXPECT_EQ(last.value - linker.map_objects[2 * k + 1].base, 0x0ADDEE20u);
        }
    }
}

// Without a map, records are written straight into the table pages; their
// fields, values, counts and index entries are what the general reader
// gives (which a link with a map takes): every name length, bytes above
// 0x7F, and a run of records across the end of a table page.
TEST_F(LinkStages, RecordsLoadedInPlaceAreTheOnesTheReaderGives) {
    linker.map_symbols_wanted = false;
    const char fills[] = {'a', '\x01', '\x80', '\xFF'};
    ObjectFixture obj{.code = std::vector<uint8_t>(64, 0x5A)};
    for (char fill : fills)
        for (size_t length = 0; length <= 33; length++) {
            uint32_t n = static_cast<uint32_t>(obj.procs.size());
            obj.procs.push_back({std::string(length, fill), 4 * n});
            obj.vars.push_back({std::string(length, fill), 0x10000000u + n});
            obj.calls.push_back({std::string(length, fill), 8 * n});
        }
    for (uint32_t n = 0; n < 600; n++) obj.seeks.push_back({std::string("s").append(std::to_string(n)), 4 * n});  // past a page of 512
    ASSERT_TRUE(load_object(object_file("in_place", obj).c_str()));
    ASSERT_EQ(linker.proc_count, obj.procs.size());
    ASSERT_EQ(linker.call_count, obj.calls.size() + 1);  // behind the start stub's call of main
    ASSERT_EQ(linker.seek_count, 600u);
    uint32_t base = linker.map_objects[0].base;
    for (size_t k = 0; k < obj.procs.size(); k++) {
        const std::string& name = obj.procs[k].name;
        SCOPED_TRACE(testing::Message() << "record " << k << " length " << name.size());
        char field[SLOT_NAME_SIZE] = {};
        std::memcpy(field, name.data(), std::min<size_t>(name.size(), SLOT_NAME_SIZE));
        SymbolSlot p = table_record(TABLE_PROCS, static_cast<uint32_t>(k));
        SymbolSlot v = table_record(TABLE_VARS, static_cast<uint32_t>(k));
        SymbolSlot c = table_record(TABLE_CALLS, static_cast<uint32_t>(k + 1));
        EXPECT_EQ(std::memcmp(p.name, field, SLOT_NAME_SIZE), 0);
        EXPECT_EQ(std::memcmp(v.name, field, SLOT_NAME_SIZE), 0);
        EXPECT_EQ(std::memcmp(c.name, field, SLOT_NAME_SIZE), 0);
        EXPECT_EQ(p.value, 4 * k + base);
        EXPECT_EQ(v.value, 0x10000000u + k) << "absolute";
        EXPECT_EQ(c.value, 8 * k + base);
        // The first record of a name is the one found (the empty names of
        // every fill are one name; lengths 28 to 33 share their first 28 bytes).
        size_t first = 0;
        while (obj.procs[first].name.substr(0, SLOT_NAME_SIZE) != name.substr(0, SLOT_NAME_SIZE)) first++;
        ASSERT_TRUE(find_proc(std::string(field, strnlen(field, SLOT_NAME_SIZE)).c_str()));
        EXPECT_EQ(linker.found_value, 4 * first + base);
    }
    EXPECT_EQ(table_record(TABLE_SEEKS, 599).value, 4 * 599 + base);
    EXPECT_EQ(std::string(table_record(TABLE_SEEKS, 513).name), "s513");
}

// A regular file is parsed where it is mapped; anything else is read into a
// buffer. Both give the same tables and code.
TEST_F(LinkStages, AnObjectFromAPipeLoadsAsFromAFile) {
    ObjectFixture obj{.procs = {{"p", 8}, {std::string(32, 'q'), 0x10000000}},
                      .calls = {{"c", 4}},
                      .vars = {{"v", 4}},
                      .seeks = {{"w", 0}},
                      .code = code_words({1, 2, 3})};
    ASSERT_TRUE(load_object(object_file("file", obj).c_str()));
    std::string fifo = scratch_dir("linker/stages_pipe") + "/pipe.obj";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> bytes = object_bytes(obj);
    std::thread writer([&] { write_file(fifo, bytes); });
    bool loaded = load_object(fifo.c_str());
    // Should the load not have opened the pipe, the writer still gets a reader.
    int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0) close(unblock);
    ASSERT_TRUE(loaded);
    for (LinkTable table : {TABLE_PROCS, TABLE_CALLS, TABLE_VARS, TABLE_SEEKS}) {
        uint32_t first = table == TABLE_CALLS ? 1 : 0, n = table == TABLE_PROCS ? 2 : 1;
        for (uint32_t k = first; k < first + n; k++) {
            SymbolSlot a = table_record(table, k), b = table_record(table, k + n);
            EXPECT_EQ(std::memcmp(a.name, b.name, SLOT_NAME_SIZE), 0) << table << " " << k;
            EXPECT_EQ(b.value - a.value, table == TABLE_PROCS && k == 1 ? 0u : 12u) << table << " " << k;
        }
    }
    EXPECT_EQ(word(60 + 12), 1u);
    EXPECT_EQ(word(60 + 20), 3u);
    EXPECT_EQ(linker.image_pos, 60u + 24u);
}

// A problem report looks through the PROCS pages in the tables' window; the
// references after it, on the same page of CALLS or SEEKS, still resolve.
TEST_F(LinkStages, ReferencesAfterAReportStillResolve) {
    const uint32_t n = 600;  // past a page of records, so PROCS page 0 lies in the store
    ObjectFixture obj{.kind = 'M'};
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < n; i++) {
        std::string p = i == 0 ? "main" : "p", v = "v";
        if (i != 0) p += std::to_string(i);
        v += std::to_string(i);
        obj.procs.push_back({p, 4 * i});
        obj.vars.push_back({v, 4 * i});
        obj.calls.push_back({i == 100 ? "nope" : p, 4 * i});
        obj.seeks.push_back({i == 101 ? "none" : v, 4 * (n + 2 * i)});
        words.push_back(0);
    }
    for (uint32_t i = 0; i < n; i++) {
        words.push_back(0x3C040000);
        words.push_back(0x24840000);
    }
    obj.code = code_words(words);
    ASSERT_TRUE(load_object(object_file("report", obj).c_str()));
    linker.image_size = linker.image_pos;
    linker.error_count = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    connect_calls();
    connect_seeks();
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(linker.error_count, 2u) << out;
    for (uint32_t i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        uint32_t at = 60 + 4 * i;
        EXPECT_EQ(word(at), i == 100 ? 0u : 0x0C000000u | (((IMAGE_BASE + at) >> 2) & 0x03FFFFFFu));
        uint32_t pair = 60 + 4 * (n + 2 * i), address = IMAGE_BASE + at;
        EXPECT_EQ(word(pair), i == 101 ? 0x3C040000u : 0x3C040000u | (address >> 16));
        EXPECT_EQ(word(pair + 4), i == 101 ? 0x24840000u : 0x24840000u | (address & 0xFFFF));
    }
}

TEST(ImageName, DirectoryKeptFileNameUpperCasedToTheFirstDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"demo.obj", "DEMO.V64"},
        {"work/game.obj", "work/GAME.V64"},
        {"a.b.obj", "A.V64"},
        {"game", "GAME.V64"},
        {"src.d/Lib-1.o", "src.d/LIB-1.V64"},
        {"/tmp/x/MAIN.OBJ", "/tmp/x/MAIN.V64"},
        {"./deep/dir/a_very_long_object_file_name_beyond_32_chars.obj",
         "./deep/dir/A_VERY_LONG_OBJECT_FILE_NAME_BEYOND_32_CHARS.V64"},
        {".obj", ".V64"},
    };
    for (const auto& [arg, expected] : cases) EXPECT_EQ(make_output_name(arg), expected) << arg;
}

}  // namespace
