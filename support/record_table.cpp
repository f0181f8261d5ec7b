#include "record_table.h"

#include <cstring>

void record_table_init(RecordTable& t, EmsHandle handle, uint16_t window, uint16_t first_page, uint16_t record_size,
                       uint16_t per_page, uint32_t capacity) {
    t.handle = handle;
    t.window = window;
    t.first_page = first_page;
    t.record_size = record_size;
    t.per_page = per_page;
    t.capacity = capacity;
    t.count = 0;
    t.fill = nullptr;
    t.fill_page = 0;
    t.fill_epoch = 0;
}

bool record_table_take_page(RecordTable& t) {
    uint32_t page = t.count / t.per_page;
    uint8_t* bytes = ems_page_bytes(t.handle, static_cast<uint16_t>(t.first_page + page));
    if (!bytes) return false;
    t.fill = bytes;
    t.fill_page = page;
    t.fill_epoch = ems_map_epoch;
    return true;
}

const uint8_t* record_table_at(RecordTable& t, uint32_t i) {
    uint32_t page = i / t.per_page;
    size_t offset = static_cast<size_t>(i % t.per_page) * t.record_size;
    return ems_page_view(t.handle, static_cast<uint16_t>(t.first_page + page)) + offset;
}

// ---- name index ------------------------------------------------------------

namespace {

uint32_t hash_name(std::string_view name) {
    uint32_t h = NAME_HASH_START;
    for (unsigned char c : name) h = name_hash_step(h, c);
    return h;
}

uint64_t slot_of(uint32_t hash, uint32_t entry) { return static_cast<uint64_t>(hash) << 32 | (entry + 1); }

void mark(NameIndex& ix, uint32_t hash) {
    uint32_t bit = name_index_filter_bit(ix, hash);
    ix.filter[bit >> 6] |= uint64_t{1} << (bit & 63);
}

// Four filter bits per slot: for an index filled to its capacity, about one
// absent name in eight gets past the filter.
void size_filter(NameIndex& ix) {
    size_t bits = ix.slots.size() * 4;
    ix.filter.assign(bits / 64, 0);
    ix.filter_mask = static_cast<uint32_t>(bits - 1);
}

void grow(NameIndex& ix) {
    decltype(ix.slots) old;
    old.swap(ix.slots);
    ix.slots.assign(old.size() * 2, 0);
    ix.mask = static_cast<uint32_t>(ix.slots.size() - 1);
    size_filter(ix);
    for (uint64_t slot : old) {
        if (slot == 0) continue;
        mark(ix, static_cast<uint32_t>(slot >> 32));
        uint32_t at = static_cast<uint32_t>(slot >> 32) & ix.mask;
        while (ix.slots[at] != 0) at = (at + 1) & ix.mask;
        ix.slots[at] = slot;
    }
}

bool key_equals(const NameKey& k, std::string_view name) {
    return k.length == name.size() && std::memcmp(k.bytes, name.data(), name.size()) == 0;
}

const uint32_t* find_hashed(const NameIndex& ix, std::string_view name, uint32_t h);

}  // namespace

void name_index_init(NameIndex& ix, uint32_t capacity) {
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(capacity)) size *= 2;
    ix.slots.assign(size, 0);
    ix.mask = static_cast<uint32_t>(size - 1);
    size_filter(ix);
    ix.keys.clear();
    ix.values.clear();
    ix.keys.reserve(capacity);
    ix.values.reserve(capacity);
}

const uint32_t* name_index_find(const NameIndex& ix, const char* name) {
    uint32_t h = NAME_HASH_START;
    size_t n = 0;
    for (; name[n] != 0; n++) {
        if (n == NAME_KEY_MAX) return nullptr;
        h = name_hash_step(h, static_cast<unsigned char>(name[n]));
    }
    return find_hashed(ix, std::string_view(name, n), h);
}

const uint32_t* name_index_probe(const NameIndex& ix, std::string_view name, uint32_t hash) {
    return find_hashed(ix, name, hash);
}

const uint32_t* name_index_find(const NameIndex& ix, std::string_view name) {
    if (name.size() > NAME_KEY_MAX) return nullptr;
    return find_hashed(ix, name, hash_name(name));
}

namespace {

const uint32_t* find_hashed(const NameIndex& ix, std::string_view name, uint32_t h) {
    if (!name_index_may_hold(ix, h)) return nullptr;
    for (uint32_t at = h & ix.mask;; at = (at + 1) & ix.mask) {
        uint64_t slot = ix.slots[at];
        if (slot == 0) return nullptr;
        uint32_t e = static_cast<uint32_t>(slot) - 1;
        if (static_cast<uint32_t>(slot >> 32) == h && key_equals(ix.keys[e], name)) return &ix.values[e];
    }
}

}  // namespace

bool name_index_add(NameIndex& ix, std::string_view name, uint32_t value) {
    if (name.size() > NAME_KEY_MAX) return false;
    if (ix.slots.empty()) name_index_init(ix, 8);
    if (2 * (ix.keys.size() + 1) > ix.slots.size()) grow(ix);
    // One probe finds the name or the free slot a new name takes.
    uint32_t h = hash_name(name);
    uint32_t at = h & ix.mask;
    for (; ix.slots[at] != 0; at = (at + 1) & ix.mask) {
        uint64_t slot = ix.slots[at];
        if (static_cast<uint32_t>(slot >> 32) == h && key_equals(ix.keys[static_cast<uint32_t>(slot) - 1], name))
            return false;
    }
    NameKey k;
    k.length = static_cast<uint8_t>(name.size());
    std::memcpy(k.bytes, name.data(), name.size());
    ix.keys.push_back(k);
    ix.values.push_back(value);
    ix.slots[at] = slot_of(h, static_cast<uint32_t>(ix.keys.size() - 1));
    mark(ix, h);
    return true;
}
