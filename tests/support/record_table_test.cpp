#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "page_store.h"
#include "record_table.h"
#include "runtime.h"

namespace {

class RecordTables : public ::testing::Test {
protected:
    void SetUp() override {
        ems_reset();
        support_startup();
        handle = ems_alloc(8);
    }
    void TearDown() override {
        ems_free(handle);
        support_shutdown();
        ems_reset();
    }
    EmsHandle handle = 0;
    RecordTable a{}, b{};
};

void record(uint8_t out[32], uint32_t n) {
    std::memset(out, 0, 32);
    std::snprintf(reinterpret_cast<char*>(out), 32, "r%u", n);
    out[31] = static_cast<uint8_t>(n);
}

// Two tables filled in turn through one window: every record reads back, the
// store itself holds them all after a flush, and the window moved once per
// page rather than once per record.
TEST_F(RecordTables, AppendsInTurnKeepEveryRecordAndMoveTheWindowPerPage) {
    record_table_init(a, handle, 2, 0, 32, 512, 2048);
    record_table_init(b, handle, 2, 4, 32, 512, 2048);
    uint32_t maps = ems_backing_maps();
    uint8_t r[32];
    for (uint32_t n = 0; n < 1300; n++) {
        record(r, n);
        ASSERT_TRUE(record_table_append(a, r));
        record(r, n + 5000);
        ASSERT_TRUE(record_table_append(b, r));
    }
    EXPECT_LE(ems_backing_maps() - maps, 4u);
    for (uint32_t n : {0u, 511u, 512u, 1299u}) {
        record(r, n);
        EXPECT_EQ(std::memcmp(record_table_at(a, n), r, 32), 0) << n;
        record(r, n + 5000);
        EXPECT_EQ(std::memcmp(record_table_at(b, n), r, 32), 0) << n;
    }
    record_table_flush(a);
    record_table_flush(b);
    // Page 2 of table b is the partly filled one: records 1024 to 1299.
    ems_map(2, 4 + 2, handle);
    record(r, 1299 + 5000);
    EXPECT_EQ(std::memcmp(ems_window2 + (1299 - 1024) * 32, r, 32), 0);
    EXPECT_EQ(ems_window2[(1300 - 1024) * 32], 0) << "behind the last record the page is zero";
}

TEST_F(RecordTables, AFullTableRefusesAndAFlushedPageGoesOnFilling) {
    record_table_init(a, handle, 2, 0, 64, 256, 300);
    uint8_t r[64] = {};
    for (uint32_t n = 0; n < 300; n++) {
        r[0] = static_cast<uint8_t>(n);
        ASSERT_TRUE(record_table_append(a, r));
        if (n == 260) record_table_flush(a);  // in the middle of page 1
    }
    EXPECT_FALSE(record_table_append(a, r));
    EXPECT_EQ(a.count, 300u);
    for (uint32_t n : {0u, 255u, 256u, 260u, 261u, 299u}) EXPECT_EQ(record_table_at(a, n)[0], static_cast<uint8_t>(n)) << n;
}

// The page being filled may be shown in a window meanwhile (for reading or
// writing) and the window moved on: no record is lost either way.
TEST_F(RecordTables, AppendsGoOnWhileAWindowShowsThePageBeingFilled) {
    record_table_init(a, handle, 2, 0, 32, 512, 2048);
    uint8_t r[32];
    for (uint32_t n = 0; n < 600; n++) {
        if (n == 520) ems_map(2, 1, handle);       // the page records 512 on fill
        if (n == 530) ems_window2[20 * 32] = 0x5A;  // record 532's first byte, written ahead through the window
        if (n == 540) ems_map(2, 3, handle);
        if (n == 550) ems_map_read(1, 1, handle);
        if (n == 560) ems_map(1, 2, handle);
        record(r, n);
        ASSERT_TRUE(record_table_append(a, r));
    }
    for (uint32_t n = 0; n < 600; n++) {
        record(r, n);
        EXPECT_EQ(std::memcmp(record_table_at(a, n), r, 32), 0) << n;
    }
}

TEST(NameIndexes, FirstNameWinsAndNamesAreWhole) {
    NameIndex ix;
    name_index_init(ix, 4);  // grows past its first size
    for (uint32_t n = 0; n < 3000; n++) ASSERT_TRUE(name_index_add(ix, std::string(1, 'n').append(std::to_string(n)), n));
    EXPECT_FALSE(name_index_add(ix, "n17", 99));
    struct Case {
        const char* name;
        bool found;
        uint32_t value;
    } cases[] = {{"n17", true, 17}, {"n1", true, 1}, {"n2999", true, 2999}, {"n", false, 0},
                 {"n17 ", false, 0}, {"N17", false, 0}, {"n3000", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        const uint32_t* v = name_index_find(ix, c.name);
        EXPECT_EQ(v != nullptr, c.found) << c.name;
        if (v && c.found) {
            EXPECT_EQ(*v, c.value) << c.name;
        }
    }
    std::string longest(NAME_KEY_MAX, 'x'), longer(NAME_KEY_MAX + 1, 'x');
    EXPECT_TRUE(name_index_add(ix, longest, 1));
    EXPECT_FALSE(name_index_add(ix, longer, 2));
    EXPECT_EQ(name_index_find(ix, longer), nullptr);
    // Bytes past a NUL count: names are taken at their given length.
    EXPECT_TRUE(name_index_add(ix, std::string_view("ab\0c", 4), 7));
    EXPECT_EQ(name_index_find(ix, "ab"), nullptr);
}

}  // namespace
