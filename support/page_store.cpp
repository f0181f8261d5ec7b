#include "page_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>

PageWindow ems_window0;
PageWindow ems_window1;
PageWindow ems_window2;
PageWindow ems_window3;
uint16_t ems_mapped_handle[4];
uint16_t ems_mapped_page[4];
bool ems_window_written[4];
EmsHandle ems_runtime_handle;

namespace {

// The page frame: one fixed block for the whole run.
alignas(16) uint8_t frame[4 * EMS_PAGE_SIZE];

// Blocks come straight from the system, already zero, so a run pays only
// for the memory it touches. Blocks of a megabyte or more (unless only a few
// of their pages will be written) are aligned to and sized in 2 MiB steps
// and marked for large pages: a run that fills megabytes of pages then takes
// one fault per 2 MiB instead of one per 4 KiB, each of which costs about
// as much as zeroing 64 KiB.
constexpr size_t LARGE_PAGE = 2u << 20;
constexpr size_t LARGE_BLOCK_MIN = 1u << 20;

size_t block_size(uint16_t pages, bool large) {
    size_t bytes = static_cast<size_t>(pages ? pages : 1) * EMS_PAGE_SIZE;
    return large ? (bytes + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE : bytes;
}

// The address sanitizer watches only heap blocks: its builds take them from
// calloc, so that a step past a block's end is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define PAGE_STORE_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGE_STORE_HEAP_BLOCKS 1
#endif
#endif

uint8_t* take_block(uint16_t pages, bool large) {
    size_t size = block_size(pages, large);
#ifdef PAGE_STORE_HEAP_BLOCKS
    return static_cast<uint8_t*>(std::calloc(size, 1));
#endif
    if (!large) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    void* p = mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    if (aligned > start) munmap(p, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), start + LARGE_PAGE - aligned);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(aligned);
}

// Allocation h lives at allocations[h - 1]; null bytes mark a freed one.
// written lists the pages whose bytes may no longer be zero.
struct FreeBytes {
    size_t size = 0;
    void operator()(uint8_t* p) const {
#ifdef PAGE_STORE_HEAP_BLOCKS
        std::free(p);
#else
        munmap(p, size);
#endif
    }
};
struct Allocation {
    std::unique_ptr<uint8_t[], FreeBytes> bytes;
    std::vector<uint16_t> written;
    std::vector<bool> is_written;
    uint16_t pages;
    bool few_written;
    bool live;
};
std::vector<Allocation> allocations;

// Freed blocks, kept for the next allocation (also across ems_reset): a run
// that allocates megabytes then costs no fresh memory and zeroes only the
// pages the previous owner wrote. Bounded, so memory stays what a run needs.
std::vector<Allocation> spare;
constexpr size_t SPARE_MAX = 16;

void retire(Allocation& a) {
    if (a.bytes && spare.size() < SPARE_MAX) spare.push_back(std::move(a));
    a.bytes.reset();
    a.written.clear();
    a.is_written.clear();
}

void mark_written(Allocation& a, uint16_t page) {
    if (a.is_written[page]) return;
    a.is_written[page] = true;
    a.written.push_back(page);
}

// Borrow slots for windows 1 and 2 (index = window).
uint16_t borrow_page[4];
uint16_t borrow_handle[4];

uint32_t backing_maps;
uint32_t write_backs;

uint8_t* page_bytes(EmsHandle handle, uint16_t page) {
    if (handle == 0 || handle > allocations.size()) return nullptr;
    Allocation& a = allocations[handle - 1];
    if (!a.live || page >= a.pages) return nullptr;
    return a.bytes.get() + static_cast<size_t>(page) * EMS_PAGE_SIZE;
}

}  // namespace

PageWindow ems_frame() { return frame; }

EmsHandle ems_alloc(uint16_t pages, bool few_written) {
    if (allocations.size() >= 0xFFFF) {
        std::fputs("\nOut of expanded memory\n", stdout);
        std::exit(1);
    }
    Allocation a{};
    for (size_t i = 0; i < spare.size(); i++) {
        if (spare[i].pages != pages || spare[i].few_written != few_written) continue;
        a = std::move(spare[i]);
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (!a.bytes) {
        bool large = !few_written && static_cast<size_t>(pages) * EMS_PAGE_SIZE >= LARGE_BLOCK_MIN;
        a.bytes = std::unique_ptr<uint8_t[], FreeBytes>(take_block(pages, large), FreeBytes{block_size(pages, large)});  // new pages read as zero
        if (!a.bytes) {
            std::fputs("\nOut of expanded memory\n", stdout);
            std::exit(1);
        }
        a.is_written.assign(pages, false);
    } else {
        for (uint16_t page : a.written) {
            std::memset(a.bytes.get() + static_cast<size_t>(page) * EMS_PAGE_SIZE, 0, EMS_PAGE_SIZE);
            a.is_written[page] = false;
        }
        a.written.clear();
    }
    a.pages = pages;
    a.few_written = few_written;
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
    if (!a.live) return;
    a.live = false;
    retire(a);
}

void ems_map_page(uint16_t window, uint16_t page, EmsHandle handle, bool for_writing) {
    if (window > 3) return;
    if (ems_mapped_handle[window] == handle && ems_mapped_page[window] == page) {
        ems_window_written[window] = ems_window_written[window] || for_writing;
        return;
    }
    uint8_t* quarter = frame + window * EMS_PAGE_SIZE;
    if (ems_window_written[window])
        if (uint8_t* old = page_bytes(ems_mapped_handle[window], ems_mapped_page[window])) {
            std::memcpy(old, quarter, EMS_PAGE_SIZE);
            mark_written(allocations[ems_mapped_handle[window] - 1], ems_mapped_page[window]);
            write_backs++;
        }
    ems_mapped_handle[window] = handle;
    ems_mapped_page[window] = page;
    ems_window_written[window] = for_writing;
    // A page never written back is still zero: the window is cleared
    // rather than filled from memory the system has not handed out yet.
    uint8_t* now = page_bytes(handle, page);
    if (now && allocations[handle - 1].is_written[page])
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
}
