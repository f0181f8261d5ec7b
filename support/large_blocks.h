// Large blocks: memory in whole 16 KiB units cut from 2 MiB chunks that the
// system backs with large pages. The page store takes its pages' memory
// here and the tools their largest arrays, so both share the chunks: one
// fault and one clearing per 2 MiB, where a fault per 4 KiB page cost about
// as much here as clearing 64 KiB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

constexpr size_t LARGE_UNIT = 16384;
// Every block is followed by at least this many bytes that may be read (of
// another block, or of memory no block uses), so that a scanner may look a
// few words past the end of a block.
constexpr size_t LARGE_SLACK = 64;

// A block of at least bytes (whole units). *fresh tells whether it is new
// memory, all zero, or memory given back, holding what it held. Out of
// memory ends the program with the page store's message.
uint8_t* large_take(size_t bytes, bool* fresh);
// Gives a block back for the next large_take of its size.
void large_give(uint8_t* block, size_t bytes);
// True when a block of bytes can be taken from a chunk mapped already (or
// a block given back): it costs no fault of its own then, where a tool
// that never used large blocks would map and clear a whole chunk for it.
bool large_has_room(size_t bytes);

// For std::vector: arrays of a unit or more in large blocks, smaller ones
// on the heap.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) {
        size_t bytes = n * sizeof(T);
        if (bytes < LARGE_UNIT) {
            void* p = std::malloc(bytes ? bytes : 1);
            if (!p) std::abort();
            return static_cast<T*>(p);
        }
        bool fresh;
        return reinterpret_cast<T*>(large_take(bytes, &fresh));
    }
    void deallocate(T* p, size_t n) {
        size_t bytes = n * sizeof(T);
        if (bytes < LARGE_UNIT)
            std::free(p);
        else
            large_give(reinterpret_cast<uint8_t*>(p), bytes);
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const { return true; }
};

// A vector whose array lives in large blocks once it reaches a unit: its
// pages come with a chunk the run has faulted in already, instead of one
// fault per 4 KiB page of the heap.
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
