#include "page_store.h"

#include "large_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>


PageWindow ems_window0;
PageWindow ems_window1;
PageWindow ems_window2;
PageWindow ems_window3;
uint16_t ems_mapped_handle[4];
uint16_t ems_mapped_page[4];
bool ems_window_written[4];
EmsHandle ems_runtime_handle;
uint32_t ems_map_epoch;

namespace {

// The page frame: one fixed block for the whole run.
// With the slack behind every page (page_store.h), up to the frame's end.
alignas(16) uint8_t frame[4 * EMS_PAGE_SIZE + LARGE_SLACK];

// The bytes of a page live in a slot of 16 KiB, taken when the page is first
// written back or written in place (a page never written reads as zero
// without one) and given back when its allocation is freed. Slots are large
// blocks (large_blocks.h), so the memory a run touches is the pages it
// wrote, packed together whatever their allocations, at one fault per 128
// pages.
static_assert(EMS_PAGE_SIZE == LARGE_UNIT);

// A slot; *fresh when it is new memory, all zero.
uint8_t* take_slot(bool* fresh) {
    uint8_t* slot = large_take(EMS_PAGE_SIZE, fresh);
    ems_map_epoch++;
    return slot;
}

// A slot for a page written in place: it must read as zero where nothing is
// written.
uint8_t* take_clear_slot() {
    bool fresh;
    uint8_t* slot = take_slot(&fresh);
    if (!fresh) std::memset(slot, 0, EMS_PAGE_SIZE);
    return slot;
}

alignas(64) const uint8_t zero_page[EMS_PAGE_SIZE + LARGE_SLACK] = {};

// Allocation h lives at allocations[h - 1]: the slot of each of its pages,
// null for a page never written back.
struct Allocation {
    std::vector<uint8_t*> slots;
    uint16_t pages;
    bool live;
};
std::vector<Allocation> allocations;

void retire(Allocation& a) {
    for (uint8_t* slot : a.slots)
        if (slot) large_give(slot, EMS_PAGE_SIZE);
    a.slots.clear();
    a.slots.shrink_to_fit();
}

// Borrow slots for windows 1 and 2 (index = window).
uint16_t borrow_page[4];
uint16_t borrow_handle[4];

uint32_t backing_maps;
uint32_t write_backs;

// The slot entry of a page of a live allocation, or nullptr.
uint8_t** page_slot(EmsHandle handle, uint16_t page) {
    if (handle == 0 || handle > allocations.size()) return nullptr;
    Allocation& a = allocations[handle - 1];
    if (!a.live || page >= a.pages) return nullptr;
    return &a.slots[page];
}

}  // namespace

PageWindow ems_frame() { return frame; }

EmsHandle ems_alloc(uint16_t pages) {
    if (allocations.size() >= 0xFFFF) {
        std::fputs("\nOut of expanded memory\n", stdout);
        std::exit(1);
    }
    Allocation a{};
    a.slots.assign(pages, nullptr);  // new pages read as zero
    a.pages = pages;
    a.live = true;
    allocations.push_back(std::move(a));
    return static_cast<EmsHandle>(allocations.size());
}

void ems_free(EmsHandle handle) {
    if (handle == 0 || handle > allocations.size()) return;
    Allocation& a = allocations[handle - 1];
    ems_map_epoch++;
    // A window still showing one of its pages keeps the bytes it holds but no
    // longer writes them back anywhere.
    for (int w = 0; w < 4; w++)
        if (ems_mapped_handle[w] == handle) ems_mapped_handle[w] = 0;
    if (!a.live) return;
    a.live = false;
    retire(a);
}

namespace {

// Writes the page a window shows back to its slot, if it may have been
// written, and notes the page shown from now on.
uint8_t* change_window(uint16_t window, uint16_t page, EmsHandle handle, bool for_writing) {
    uint8_t* quarter = frame + window * EMS_PAGE_SIZE;
    if (ems_window_written[window])
        if (uint8_t** old = page_slot(ems_mapped_handle[window], ems_mapped_page[window])) {
            bool fresh;  // the whole page is copied in, whatever it held
            if (!*old) *old = take_slot(&fresh);
            std::memcpy(*old, quarter, EMS_PAGE_SIZE);
            write_backs++;
        }
    ems_mapped_handle[window] = handle;
    ems_mapped_page[window] = page;
    ems_window_written[window] = for_writing;
    backing_maps++;
    ems_map_epoch++;
    return quarter;
}

// Fills the window's bytes from `from` on with the page's: a page never
// written back is still zero, so the window is cleared rather than filled
// from memory the system has not handed out yet.
void fill_window(uint8_t* quarter, EmsHandle handle, uint16_t page, uint32_t from) {
    uint8_t** now = page_slot(handle, page);
    if (now && *now)
        std::memcpy(quarter + from, *now + from, EMS_PAGE_SIZE - from);
    else
        std::memset(quarter + from, 0, EMS_PAGE_SIZE - from);
}

}  // namespace

void ems_map_page(uint16_t window, uint16_t page, EmsHandle handle, bool for_writing) {
    if (window > 3) return;
    if (ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) {
        ems_window_written[window] = ems_window_written[window] || for_writing;
        return;
    }
    fill_window(change_window(window, page, handle, for_writing), handle, page, 0);
}

namespace {

// Shows the page for writing without filling the window: the caller stores
// bytes at its start. True when the window moved to the page, so that the
// bytes past those stored must still be filled from it.
bool show_for_overwrite(uint16_t window, uint16_t page, EmsHandle handle) {
    if (ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) {
        ems_window_written[window] = true;
        return false;
    }
    change_window(window, page, handle, true);
    return true;
}

}  // namespace

void ems_map_fill(uint16_t window, uint16_t page, EmsHandle handle, const uint8_t* bytes, uint32_t n) {
    if (window > 3) return;
    if (n > EMS_PAGE_SIZE) n = EMS_PAGE_SIZE;
    uint8_t* quarter = frame + window * EMS_PAGE_SIZE;
    bool moved = show_for_overwrite(window, page, handle);
    std::memcpy(quarter, bytes, n);
    if (moved) fill_window(quarter, handle, page, n);
}

size_t ems_map_read_file(uint16_t window, uint16_t page, EmsHandle handle, std::FILE* f) {
    if (window > 3) return 0;
    uint8_t* quarter = frame + window * EMS_PAGE_SIZE;
    bool moved = show_for_overwrite(window, page, handle);
    size_t n = std::fread(quarter, 1, EMS_PAGE_SIZE, f);
    if (moved) fill_window(quarter, handle, page, static_cast<uint32_t>(n));
    return n;
}

namespace {

// The frame quarter of a window showing the page, or nullptr.
uint8_t* shown_at(EmsHandle handle, uint16_t page, bool for_writing) {
    for (int w = 0; w < 4; w++)
        if (ems_mapped_handle[w] == handle && ems_mapped_page[w] == page) {
            ems_window_written[w] = ems_window_written[w] || for_writing;
            return frame + w * EMS_PAGE_SIZE;
        }
    return nullptr;
}

}  // namespace

uint8_t* ems_page_bytes(EmsHandle handle, uint16_t page) {
    uint8_t** slot = page_slot(handle, page);
    if (!slot) return nullptr;
    if (uint8_t* quarter = shown_at(handle, page, true)) return quarter;
    if (!*slot) *slot = take_clear_slot();
    return *slot;
}

const uint8_t* ems_page_view(EmsHandle handle, uint16_t page) {
    uint8_t** slot = page_slot(handle, page);
    if (!slot) return nullptr;
    if (uint8_t* quarter = shown_at(handle, page, false)) return quarter;
    return *slot ? *slot : zero_page;
}

void ems_borrow(uint16_t window, uint16_t page) {
    if (window > 3) return;
    borrow_page[window] = ems_mapped_page[window];
    borrow_handle[window] = ems_mapped_handle[window];
    ems_map(window, page & 0xFF, ems_runtime_handle);
}

void ems_restore(uint16_t window) {
    if (window > 3) return;
    ems_map(window, borrow_page[window], borrow_handle[window]);
}

uint32_t ems_backing_maps() { return backing_maps; }
uint32_t ems_write_backs() { return write_backs; }

uint32_t ems_live_allocations() {
    uint32_t n = 0;
    for (const Allocation& a : allocations) n += a.live ? 1 : 0;
    return n;
}

void ems_reset() {
    for (Allocation& a : allocations) retire(a);
    allocations.clear();
    std::memset(frame, 0, sizeof frame);
    std::memset(ems_mapped_handle, 0, sizeof ems_mapped_handle);
    std::memset(ems_mapped_page, 0, sizeof ems_mapped_page);
    std::memset(ems_window_written, 0, sizeof ems_window_written);
    std::memset(borrow_page, 0, sizeof borrow_page);
    std::memset(borrow_handle, 0, sizeof borrow_handle);
    ems_runtime_handle = 0;
    backing_maps = 0;
    write_backs = 0;
    ems_map_epoch++;
}
