#include "large_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

namespace {

// The address sanitizer watches only heap blocks: its builds take every
// block from malloc, so that a step past a block's end is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LARGE_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARGE_BLOCKS_ON_HEAP 1
#endif
#endif

[[noreturn]] void out_of_memory() {
    std::fputs("\nOut of expanded memory\n", stdout);
    std::exit(1);
}

size_t units_of(size_t bytes) { return bytes ? (bytes + LARGE_UNIT - 1) / LARGE_UNIT : 1; }

#ifndef LARGE_BLOCKS_ON_HEAP
constexpr size_t CHUNK_BYTES = 2u << 20;

// Chunks stay mapped until the process ends: blocks may be given back by
// static objects destroyed at exit, in any order.
struct Pool {
    std::vector<std::vector<uint8_t*>> given;  // per size in units: blocks given back
    uint8_t* next = nullptr;                   // the rest of the newest chunk
    uint8_t* end = nullptr;
};
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// A chunk is followed by one small page of its own mapping, so that the
// slack behind its last block can be read.
constexpr size_t TAIL_BYTES = 4096;
static_assert(LARGE_SLACK <= TAIL_BYTES);

uint8_t* new_chunk() {
    // Aligned to its size, so that the system can back it with one large page.
    void* p = mmap(nullptr, 2 * CHUNK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (start + CHUNK_BYTES - aligned > TAIL_BYTES)
        munmap(reinterpret_cast<void*>(aligned + CHUNK_BYTES + TAIL_BYTES), start + CHUNK_BYTES - aligned - TAIL_BYTES);
    madvise(reinterpret_cast<void*>(aligned), CHUNK_BYTES, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(aligned);
}
#endif

}  // namespace

uint8_t* large_take(size_t bytes, bool* fresh) {
#ifdef LARGE_BLOCKS_ON_HEAP
    *fresh = false;
    void* p = std::malloc(units_of(bytes) * LARGE_UNIT + LARGE_SLACK);
    if (!p) out_of_memory();
    return static_cast<uint8_t*>(p);
#else
    Pool& pl = pool();
    size_t units = units_of(bytes);
    if (units < pl.given.size() && !pl.given[units].empty()) {
        uint8_t* block = pl.given[units].back();
        pl.given[units].pop_back();
        *fresh = false;
        return block;
    }
    size_t size = units * LARGE_UNIT;
    if (static_cast<size_t>(pl.end - pl.next) < size) {
        // What is left of the chunk serves later single units.
        for (; pl.next != pl.end; pl.next += LARGE_UNIT) large_give(pl.next, LARGE_UNIT);
        if (size > CHUNK_BYTES) {
            void* p = mmap(nullptr, size + LARGE_SLACK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) out_of_memory();
            *fresh = true;
            return static_cast<uint8_t*>(p);
        }
        uint8_t* chunk = new_chunk();
        if (!chunk) out_of_memory();
        pl.next = chunk;
        pl.end = chunk + CHUNK_BYTES;
    }
    uint8_t* block = pl.next;
    pl.next += size;
    *fresh = true;
    return block;
#endif
}

void large_give(uint8_t* block, size_t bytes) {
    if (!block) return;
#ifdef LARGE_BLOCKS_ON_HEAP
    (void)bytes;
    std::free(block);
#else
    Pool& pl = pool();
    size_t units = units_of(bytes);
    if (pl.given.size() <= units) pl.given.resize(units + 1);
    pl.given[units].push_back(block);
#endif
}

bool large_has_room(size_t bytes) {
#ifdef LARGE_BLOCKS_ON_HEAP
    (void)bytes;
    return false;
#else
    Pool& pl = pool();
    size_t units = units_of(bytes);
    if (units < pl.given.size() && !pl.given[units].empty()) return true;
    return static_cast<size_t>(pl.end - pl.next) >= units * LARGE_UNIT;
#endif
}
