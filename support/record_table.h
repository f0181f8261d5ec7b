// Record tables over the page store, shared by the assembler, the compiler
// and the linker: fixed-size records appended a page at a time, and an index
// from a name to the value of its first record.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "large_blocks.h"
#include "page_store.h"

// Records live in consecutive pages of one allocation. They are written
// straight into the page where the store keeps it (ems_page_bytes), so the
// store holds every record as soon as it is appended, and appending to
// several tables in turn moves no window. `window` is the one the tool shows
// the tables' pages in when it maps them itself.
struct RecordTable {
    EmsHandle handle;
    uint16_t window;
    uint16_t first_page;
    uint16_t record_size;
    uint16_t per_page;
    uint32_t capacity;
    uint32_t count;
    // The bytes of the page the next record goes to (counted from first_page),
    // good while ems_map_epoch is fill_epoch; nullptr when none is taken.
    uint8_t* fill;
    uint32_t fill_page;
    uint32_t fill_epoch;
};

void record_table_init(RecordTable& t, EmsHandle handle, uint16_t window, uint16_t first_page, uint16_t record_size,
                       uint16_t per_page, uint32_t capacity);
// Takes the bytes of the page record count goes to; false when the page lies
// outside the table's allocation.
bool record_table_take_page(RecordTable& t);
// Appends record_size bytes; false (nothing stored) when the table is full.
inline bool record_table_append(RecordTable& t, const uint8_t* record) {
    if (t.count >= t.capacity) return false;
    uint32_t slot = t.count - t.fill_page * t.per_page;
    if (!t.fill || t.fill_epoch != ems_map_epoch || slot >= t.per_page) {
        if (!record_table_take_page(t)) return false;
        slot = t.count - t.fill_page * t.per_page;
    }
    std::memcpy(t.fill + static_cast<size_t>(slot) * t.record_size, record, t.record_size);
    t.count++;
    return true;
}
// Room for a run of records from count on: the bytes of the next one, with
// *room set to how many fit one after another in its page (and below the
// capacity). The caller writes k of them there and counts them with
// record_table_added(t, k) before the store's mappings change; nullptr when
// the table is full.
inline uint8_t* record_table_run(RecordTable& t, uint32_t* room) {
    uint8_t* at = nullptr;
    *room = 0;
    if (t.count >= t.capacity) return nullptr;
    uint32_t slot = t.count - t.fill_page * t.per_page;
    if (!t.fill || t.fill_epoch != ems_map_epoch || slot >= t.per_page) {
        if (!record_table_take_page(t)) return nullptr;
        slot = t.count - t.fill_page * t.per_page;
    }
    at = t.fill + static_cast<size_t>(slot) * t.record_size;
    uint32_t in_page = t.per_page - slot, left = t.capacity - t.count;
    *room = in_page < left ? in_page : left;
    return at;
}
inline void record_table_added(RecordTable& t, uint32_t k) { t.count += k; }
// Record i (below count), where the store keeps it; valid while
// ems_map_epoch keeps its value.
const uint8_t* record_table_at(RecordTable& t, uint32_t i);
// The page store holds every record appended: nothing is left to store.
inline void record_table_flush(RecordTable&) {}

// Name to value, first name wins, for names of up to NAME_KEY_MAX bytes (a
// longer name is never added and never found). Open addressing over a table
// of a power-of-two size, at most half full: a look-up hashes the name once
// and compares a few keys.
constexpr size_t NAME_KEY_MAX = 32;

struct NameKey {
    uint8_t length;
    char bytes[NAME_KEY_MAX];
};

struct NameIndex {
    // Per slot: the name's hash in the high half, its entry number + 1 in the
    // low half (0 = empty), so that most slots are told apart without
    // touching their keys.
    // In large blocks (large_blocks.h), faulted in with the page store's pages.
    std::vector<uint64_t, LargeAllocator<uint64_t>> slots;
    std::vector<NameKey, LargeAllocator<NameKey>> keys;
    std::vector<uint32_t, LargeAllocator<uint32_t>> values;
    uint32_t mask = 0;
    // One bit per hash value class, set for every name: most names that are
    // not there (the assembler looks every word up as an equate) are turned
    // away by a bit of a small array that stays in the cache.
    std::vector<uint64_t> filter;
    uint32_t filter_mask = 0;
};

// Empties the index and sizes it for capacity names (it still grows past).
void name_index_init(NameIndex& ix, uint32_t capacity);
// Adds name -> value unless the name is there already; true when added.
bool name_index_add(NameIndex& ix, std::string_view name, uint32_t value);
// The value of the name's first addition, or nullptr.
const uint32_t* name_index_find(const NameIndex& ix, std::string_view name);
// The same for a NUL-terminated name, measured while it is hashed.
const uint32_t* name_index_find(const NameIndex& ix, const char* name);

// The index's hash of a name, byte by byte, so that a caller reading a name
// can hash it on the way and look it up without a second pass.
constexpr uint32_t NAME_HASH_START = 2166136261u;  // FNV-1a
inline uint32_t name_hash_step(uint32_t h, uint8_t c) { return (h ^ c) * 16777619u; }
// name_index_find for a name whose hash (from name_hash_step) is known. The
// filter is asked inline: most names looked up are not there.
const uint32_t* name_index_probe(const NameIndex& ix, std::string_view name, uint32_t hash);
// The filter bit of a hash, from other bits than the slot number's.
inline uint32_t name_index_filter_bit(const NameIndex& ix, uint32_t hash) {
    return ((hash >> 13) | (hash << 19)) & ix.filter_mask;
}
inline bool name_index_may_hold(const NameIndex& ix, uint32_t hash) {
    if (ix.keys.empty()) return false;
    uint32_t bit = name_index_filter_bit(ix, hash);
    return (ix.filter[bit >> 6] >> (bit & 63)) & 1;
}
inline const uint32_t* name_index_find_hashed(const NameIndex& ix, std::string_view name, uint32_t hash) {
    if (name.size() > NAME_KEY_MAX || !name_index_may_hold(ix, hash)) return nullptr;
    return name_index_probe(ix, name, hash);
}
