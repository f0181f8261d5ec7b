#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "page_store.h"
#include "runtime.h"

namespace {

class PageStore : public ::testing::Test {
protected:
    void SetUp() override {
        ems_reset();
        support_startup();
    }
    void TearDown() override {
        support_shutdown();
        ems_reset();
    }
};

TEST_F(PageStore, HandlesAreNeverZeroAndFirstMapAlwaysMaps) {
    EmsHandle a = ems_alloc(4);
    EmsHandle b = ems_alloc(4);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    for (uint16_t w = 0; w < 4; w++) {
        uint32_t before = ems_backing_maps();
        ems_map(w, 0, a);
        EXPECT_EQ(ems_backing_maps(), before + 1) << "window " << w;
        ems_map(w, 0, b);  // leave the window for the next one
    }
}

TEST_F(PageStore, RepeatedMapCostsNothing) {
    EmsHandle h = ems_alloc(8);
    ems_map(2, 3, h);
    uint32_t before = ems_backing_maps();
    ems_map(2, 3, h);
    ems_map(2, 3, h);
    EXPECT_EQ(ems_backing_maps(), before);
    EXPECT_EQ(ems_mapped_handle[2], h);
    EXPECT_EQ(ems_mapped_page[2], 3);
}

TEST_F(PageStore, PagesKeepTheirContentsWhileNotShown) {
    EmsHandle h = ems_alloc(8);
    ems_map(2, 5, h);
    ems_window2[0] = 0x11;
    ems_window2[0x3FFF] = 0x22;
    ems_map(2, 6, h);
    EXPECT_EQ(ems_window2[0], 0);  // new pages read as zero
    ems_window2[0] = 0x33;
    ems_map(2, 5, h);
    EXPECT_EQ(ems_window2[0], 0x11);
    EXPECT_EQ(ems_window2[0x3FFF], 0x22);
    ems_map(2, 6, h);
    EXPECT_EQ(ems_window2[0], 0x33);
}

// A page shown for reading only is not copied back; a write after the
// window is mapped again for writing, even onto the page it already shows,
// is kept.
TEST_F(PageStore, OnlyPagesMappedForWritingAreCopiedBack) {
    EmsHandle h = ems_alloc(8);
    ems_map(2, 3, h);
    ems_window2[7] = 0x5A;
    ems_map_read(2, 4, h);
    uint32_t backs = ems_write_backs();
    ems_map_read(2, 3, h);
    EXPECT_EQ(ems_write_backs(), backs) << "page 4 was only read";
    EXPECT_EQ(ems_window2[7], 0x5A);
    ems_map(2, 3, h);  // already shown: now for writing
    ems_window2[8] = 0x6B;
    ems_map_read(2, 5, h);
    EXPECT_EQ(ems_write_backs(), backs + 1);
    ems_map_read(2, 3, h);
    EXPECT_EQ(ems_window2[7], 0x5A);
    EXPECT_EQ(ems_window2[8], 0x6B);
}

// Filling a window's start gives what mapping the page and copying the bytes
// in gives: on a page never written, on one with contents (its bytes past
// the filled ones kept), on the page the window already shows, and after
// the window moved on and back.
TEST_F(PageStore, FillingAWindowIsMappingAndCopying) {
    EmsHandle h = ems_alloc(4);
    ems_map(3, 1, h);
    for (uint32_t i = 0; i < EMS_PAGE_SIZE; i++) ems_window3[i] = static_cast<uint8_t>(i * 7 + 1);
    ems_map(3, 0, h);
    uint8_t bytes[100];
    for (uint8_t& b : bytes) b = 0xC5;
    struct Case { uint16_t page; uint32_t n; };
    for (Case c : {Case{2, 100}, Case{1, 100}, Case{1, 40}, Case{2, 0}}) {
        SCOPED_TRACE(c.page);
        std::vector<uint8_t> expected(EMS_PAGE_SIZE);
        ems_map_read(3, c.page, h);
        std::copy(ems_window3, ems_window3 + EMS_PAGE_SIZE, expected.begin());
        std::copy(bytes, bytes + c.n, expected.begin());
        ems_map_read(3, 0, h);  // shown elsewhere: the fill maps it
        ems_map_fill(3, c.page, h, bytes, c.n);
        EXPECT_EQ(ems_mapped_page[3], c.page);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ems_window3));
        ems_map_fill(3, c.page, h, bytes, c.n);  // already shown
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ems_window3));
        ems_map_read(3, 0, h);  // written back
        ems_map_read(3, c.page, h);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ems_window3));
    }
}

// Reading a file into a window gives what mapping the page and reading into
// it gives: a short read leaves the rest of the page as it was.
TEST_F(PageStore, ReadingAFileIntoAWindowIsMappingAndReading) {
    EmsHandle h = ems_alloc(4);
    ems_map(1, 2, h);
    for (uint32_t i = 0; i < EMS_PAGE_SIZE; i++) ems_window1[i] = static_cast<uint8_t>(i * 3 + 2);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (uint32_t i = 0; i < EMS_PAGE_SIZE + 300; i++) std::fputc(static_cast<int>(0xA0 ^ (i & 0x3F)), f);
    struct Case { uint16_t page; long at; size_t expect; };
    for (Case c : {Case{0, 0, EMS_PAGE_SIZE}, Case{2, EMS_PAGE_SIZE, 300}, Case{3, EMS_PAGE_SIZE + 300, 0}}) {
        SCOPED_TRACE(c.page);
        std::vector<uint8_t> expected(EMS_PAGE_SIZE);
        ems_map_read(1, c.page, h);
        std::copy(ems_window1, ems_window1 + EMS_PAGE_SIZE, expected.begin());
        for (size_t i = 0; i < c.expect; i++) expected[i] = static_cast<uint8_t>(0xA0 ^ ((c.at + i) & 0x3F));
        ems_map_read(1, 1, h);
        std::fseek(f, c.at, SEEK_SET);
        EXPECT_EQ(ems_map_read_file(1, c.page, h, f), c.expect);
        EXPECT_EQ(ems_mapped_page[1], c.page);
        ems_map_read(1, 1, h);  // written back
        ems_map_read(1, c.page, h);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ems_window1));
    }
    std::fclose(f);
}

// A page's bytes in place are the same bytes a window shows: written in
// place they are what a later map shows, written through a window (or in
// place while a window shows the page) they are what the store keeps.
TEST_F(PageStore, PageBytesInPlaceAreWhatTheWindowsShow) {
    EmsHandle h = ems_alloc(4);
    const uint8_t* never = ems_page_view(h, 0);
    ASSERT_NE(never, nullptr);
    EXPECT_TRUE(std::all_of(never, never + EMS_PAGE_SIZE + 64, [](uint8_t b) { return b == 0; }))
        << "a page never written, and the slack behind it";
    EXPECT_EQ(ems_page_view(h, 4), nullptr) << "past the allocation";
    EXPECT_EQ(ems_page_bytes(0, 0), nullptr) << "no allocation";

    uint32_t maps = ems_backing_maps();
    uint8_t* p = ems_page_bytes(h, 1);
    p[0] = 0x11;
    p[EMS_PAGE_SIZE - 1] = 0x12;
    EXPECT_EQ(ems_backing_maps(), maps) << "no window moved";
    ems_map_read(3, 1, h);
    EXPECT_EQ(ems_window3[0], 0x11);
    EXPECT_EQ(ems_window3[EMS_PAGE_SIZE - 1], 0x12);
    EXPECT_EQ(ems_window3[1], 0) << "the rest of the page is still zero";

    // Shown in window 3 (for reading): in place means the window's bytes,
    // and writing there makes the window write them back when it moves on.
    EXPECT_EQ(ems_page_view(h, 1), ems_window3);
    ASSERT_EQ(ems_page_bytes(h, 1), ems_window3);
    ems_window3[2] = 0x13;
    ems_map(3, 2, h);
    EXPECT_EQ(ems_page_view(h, 1)[2], 0x13);
    // Written through a window, read in place.
    ems_window3[5] = 0x21;
    ems_map(3, 0, h);
    EXPECT_EQ(ems_page_view(h, 2)[5], 0x21);
    ems_free(h);
}

// Every change that can move a page's bytes changes the epoch; reading
// in place does not.
TEST_F(PageStore, TheEpochMovesWheneverBytesInPlaceMayHaveMoved) {
    EmsHandle h = ems_alloc(4);
    uint32_t e = ems_map_epoch;
    ems_page_view(h, 0);
    EXPECT_EQ(ems_map_epoch, e) << "a read in place";
    ems_map(1, 0, h);
    EXPECT_NE(ems_map_epoch, e) << "a window moved";
    e = ems_map_epoch;
    ems_map(1, 0, h);
    EXPECT_EQ(ems_map_epoch, e) << "the window showed the page already";
    ems_page_bytes(h, 3);
    EXPECT_NE(ems_map_epoch, e) << "the page was given memory";
    e = ems_map_epoch;
    ems_page_bytes(h, 3);
    EXPECT_EQ(ems_map_epoch, e) << "it had memory already";
    ems_free(h);
    EXPECT_NE(ems_map_epoch, e) << "the allocation was freed";
}

// Memory given back by a freed allocation and taken again by a page written
// in place reads as zero where that page was not written.
TEST_F(PageStore, APageWrittenInPlaceOnReusedMemoryStartsAtZero) {
    EmsHandle old = ems_alloc(2);
    std::fill_n(ems_page_bytes(old, 0), EMS_PAGE_SIZE, uint8_t{0xEE});
    std::fill_n(ems_page_bytes(old, 1), EMS_PAGE_SIZE, uint8_t{0xEE});
    ems_free(old);
    EmsHandle h = ems_alloc(2);
    uint8_t* p = ems_page_bytes(h, 0);
    p[100] = 1;
    EXPECT_EQ(std::count(p, p + EMS_PAGE_SIZE, uint8_t{0}), static_cast<long>(EMS_PAGE_SIZE - 1));
    ems_free(h);
}

TEST_F(PageStore, WindowsFormOneContiguousFrame) {
    EmsHandle h0 = ems_alloc(4);
    EmsHandle h1 = ems_alloc(4);
    ems_map(1, 2, h1);
    ems_window1[0] = 0xA5;
    ems_map(1, 1, h1);
    ems_map(0, 1, h0);
    ems_map(1, 2, h1);
    EXPECT_EQ(ems_window0 + 0x4000, ems_window1);
    EXPECT_EQ(ems_window1 + 0x4000, ems_window2);
    EXPECT_EQ(ems_window2 + 0x4000, ems_window3);
    EXPECT_EQ(ems_window0[0x4000], 0xA5);
}

TEST_F(PageStore, StartupShowsSineTablePageInWindowOne) {
    EXPECT_NE(ems_runtime_handle, 0);
    EXPECT_EQ(ems_mapped_handle[1], ems_runtime_handle);
    EXPECT_EQ(ems_mapped_page[1], SINE_TABLE_PAGE);
    EXPECT_EQ(ems_window0, ems_frame());
}

TEST_F(PageStore, BorrowUsesLowEightBitsAndRestoreReturns) {
    EmsHandle h = ems_alloc(4);
    ems_map(2, 3, h);
    ems_borrow(2, 0x140);
    EXPECT_EQ(ems_mapped_handle[2], ems_runtime_handle);
    EXPECT_EQ(ems_mapped_page[2], 0x40);
    ems_restore(2);
    EXPECT_EQ(ems_mapped_handle[2], h);
    EXPECT_EQ(ems_mapped_page[2], 3);
}

TEST_F(PageStore, FreeingTheLastAllocationLeavesNothingBehind) {
    EmsHandle h = ems_alloc(64);
    ems_map(0, 63, h);
    ems_free(h);
    EXPECT_EQ(ems_live_allocations(), 1u);  // only the runtime's own
}

}  // namespace
