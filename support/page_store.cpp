#include "page_store.h"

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
EmsHandle ems_runtime_handle;

namespace {

// The page frame: one fixed block for the whole run.
alignas(16) uint8_t frame[4 * EMS_PAGE_SIZE];

// Allocation h lives at allocations[h - 1]; an empty vector marks a freed one.
struct Allocation {
    std::vector<uint8_t> bytes;
    uint16_t pages;
    bool live;
};
std::vector<Allocation> allocations;

// Borrow slots for windows 1 and 2 (index = window).
uint16_t borrow_page[4];
uint16_t borrow_handle[4];

uint32_t backing_maps;

uint8_t* page_bytes(EmsHandle handle, uint16_t page) {
    if (handle == 0 || handle > allocations.size()) return nullptr;
    Allocation& a = allocations[handle - 1];
    if (!a.live || page >= a.pages) return nullptr;
    return a.bytes.data() + static_cast<size_t>(page) * EMS_PAGE_SIZE;
}

}  // namespace

PageWindow ems_frame() { return frame; }

EmsHandle ems_alloc(uint16_t pages) {
    if (allocations.size() >= 0xFFFF) {
        std::fputs("\nOut of expanded memory\n", stdout);
        std::exit(1);
    }
    Allocation a;
    a.bytes.assign(static_cast<size_t>(pages) * EMS_PAGE_SIZE, 0);  // new pages read as zero
    a.pages = pages;
    a.live = true;
    allocations.push_back(std::move(a));
    return static_cast<EmsHandle>(allocations.size());
}

void ems_free(EmsHandle handle) {
    if (handle == 0 || handle > allocations.size()) return;
    Allocation& a = allocations[handle - 1];
    // A window still showing one of its pages keeps the bytes it holds but no
    // longer writes them back anywhere.
    for (int w = 0; w < 4; w++)
        if (ems_mapped_handle[w] == handle) ems_mapped_handle[w] = 0;
    a.live = false;
    std::vector<uint8_t>().swap(a.bytes);
}

void ems_map(uint16_t window, uint16_t page, EmsHandle handle) {
    if (window > 3) return;
    if (ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) return;
    uint8_t* quarter = frame + window * EMS_PAGE_SIZE;
    if (uint8_t* old = page_bytes(ems_mapped_handle[window], ems_mapped_page[window]))
        std::memcpy(old, quarter, EMS_PAGE_SIZE);
    ems_mapped_handle[window] = handle;
    ems_mapped_page[window] = page;
    if (uint8_t* now = page_bytes(handle, page))
        std::memcpy(quarter, now, EMS_PAGE_SIZE);
    else
        std::memset(quarter, 0, EMS_PAGE_SIZE);
    backing_maps++;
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

uint32_t ems_live_allocations() {
    uint32_t n = 0;
    for (const Allocation& a : allocations) n += a.live ? 1 : 0;
    return n;
}

void ems_reset() {
    allocations.clear();
    std::memset(frame, 0, sizeof frame);
    std::memset(ems_mapped_handle, 0, sizeof ems_mapped_handle);
    std::memset(ems_mapped_page, 0, sizeof ems_mapped_page);
    std::memset(borrow_page, 0, sizeof borrow_page);
    std::memset(borrow_handle, 0, sizeof borrow_handle);
    ems_runtime_handle = 0;
    backing_maps = 0;
}
