// Page store: allocations of 16 KiB logical pages, seen through four fixed
// 16 KiB windows that together form one contiguous 64 KiB frame.
//
// Backed by ordinary memory: each page written has 16 KiB of its own, and
// mapping a page copies it into its window quarter of the frame (after
// writing the previously shown page back, when it may have been written). A window
// already showing the requested page is left alone by an inline check, so
// callers may map before every byte they touch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

using EmsHandle = uint16_t;
using PageWindow = uint8_t*;

constexpr uint32_t EMS_PAGE_SIZE = 16384;

// Window pointers: frame + 0x0000, 0x4000, 0x8000, 0xC000. Set by start-up.
extern PageWindow ems_window0;
extern PageWindow ems_window1;
extern PageWindow ems_window2;
extern PageWindow ems_window3;

// Mapping cache: what each window shows now (handle 0 = nothing).
extern uint16_t ems_mapped_handle[4];
extern uint16_t ems_mapped_page[4];

// The support runtime's own 64-page allocation.
extern EmsHandle ems_runtime_handle;

// Whether each window may hold bytes its page does not have yet.
extern bool ems_window_written[4];

PageWindow ems_frame();
// New pages read as zero; the memory behind a page is taken when it is first
// written back from a window.
EmsHandle ems_alloc(uint16_t pages);
void ems_free(EmsHandle handle);
void ems_map_page(uint16_t window, uint16_t page, EmsHandle handle, bool for_writing);

// Shows page of handle in window, for reading and writing.
inline void ems_map(uint16_t window, uint16_t page, EmsHandle handle) {
    if (window < 4 && ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) {
        ems_window_written[window] = true;
        return;
    }
    ems_map_page(window, page, handle, true);
}

// Shows page of handle in window for reading only: until the window's next
// ems_map, the caller writes nothing into it, so a page that was only read
// is not copied back when the window moves on.
inline void ems_map_read(uint16_t window, uint16_t page, EmsHandle handle) {
    if (window < 4 && ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) return;
    ems_map_page(window, page, handle, false);
}
// The same as ems_map followed by copying n bytes (at most a page) to the
// window's start, without first filling those bytes from the page: for a
// caller that stores a whole run of records at once.
void ems_map_fill(uint16_t window, uint16_t page, EmsHandle handle, const uint8_t* bytes, uint32_t n);
// The same as ems_map followed by fread of up to a page into the window:
// the bytes the read fills are not first filled from the page. Returns the
// count fread gave.
size_t ems_map_read_file(uint16_t window, uint16_t page, EmsHandle handle, std::FILE* f);
// The bytes of a page where the store keeps them, for a caller that works
// through whole pages and has no use for a window: the quarter of the frame
// that shows the page when a window does, else the page's own memory.
// Nothing is copied and no window changes. The bytes stay valid while
// ems_map_epoch keeps its value; nullptr for a page outside a live
// allocation. For writing, the page is given memory now if it had none, and
// a window showing it is marked written; for reading, a page never written
// is a shared block of zeros.
uint8_t* ems_page_bytes(EmsHandle handle, uint16_t page);
const uint8_t* ems_page_view(EmsHandle handle, uint16_t page);
// The bytes of a page are followed by at least 64 bytes that may be read
// (as the frame's quarters are, up to the frame's end).
// A page's own memory stays where it is until its allocation is freed and,
// while no window shows the page for writing, holds the page's bytes: a
// caller that shows those pages in no window may keep the pointer across
// other mappings.
// Changes whenever a window shows another page, a page is given memory or
// an allocation is freed: a caller keeping bytes from ems_page_bytes or
// ems_page_view asks for them again once it differs.
extern uint32_t ems_map_epoch;
void ems_borrow(uint16_t window, uint16_t page);
void ems_restore(uint16_t window);

// Number of page copies the backing store has made into windows; lets tests
// see that a repeated map costs nothing.
uint32_t ems_backing_maps();
// Number of pages copied back from windows into the store.
uint32_t ems_write_backs();
// Live allocations (0 after every tool has freed its own and shut down).
uint32_t ems_live_allocations();
// Forget every allocation and mapping: program-start state, for tests.
void ems_reset();
