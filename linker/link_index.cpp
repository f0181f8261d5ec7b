// The index of the first PROCS and VARS record of each name.
#include <cstring>

#include "linker.h"

namespace {

constexpr uint32_t ENTRY_MASK = 0xFFFF;  // slot bits of the entry number + 1; the hash tag above

// Every bit of every word reaches the slot number and the tag: names that
// differ only in their last byte land far apart.
uint64_t hash_key(const LinkKey& key) {
    uint64_t h = key.count;
    for (uint32_t i = 0; i < key.count; i++) {
        h = (h ^ key.words[i]) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 32;
    return h;
}

uint32_t tag_of(uint64_t h) { return static_cast<uint32_t>(h >> 32) & ~ENTRY_MASK; }

bool key_equals(const LinkIndex& ix, uint32_t entry, const LinkKey& key) {
    const LinkIndex::Entry& e = ix.entries[entry];
    if ((e.rest & 7) != key.count) return false;
    if (key.count == 0) return true;
    if (e.first != key.words[0]) return false;
    const uint64_t* words = &ix.words[e.rest >> 3];
    for (uint32_t i = 1; i < key.count; i++)
        if (words[i - 1] != key.words[i]) return false;
    return true;
}

// The slot holding the key, or the empty slot where it would go.
uint32_t probe(const LinkIndex& ix, const LinkKey& key, uint64_t h) {
    uint32_t tag = tag_of(h);
    for (uint32_t at = static_cast<uint32_t>(h) & ix.mask;; at = (at + 1) & ix.mask) {
        uint32_t slot = ix.slots[at];
        if (slot == 0) return at;
        if ((slot & ~ENTRY_MASK) == tag && key_equals(ix, (slot & ENTRY_MASK) - 1, key)) return at;
    }
}

void size_slots(LinkIndex& ix, size_t size) {
    ix.slots.assign(size, 0);
    ix.mask = static_cast<uint32_t>(size - 1);
}

}  // namespace

LinkKey link_key(std::string_view name) {
    LinkKey key{};
    size_t n = name.size() < static_cast<size_t>(SLOT_NAME_SIZE) ? name.size() : SLOT_NAME_SIZE;
    std::memcpy(key.words, name.data(), n);
    key.count = static_cast<uint32_t>((n + 7) / 8);
    return key;
}

void link_index_init(LinkIndex& ix, uint32_t capacity) {
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(capacity)) size *= 2;
    ix.first_size = static_cast<uint32_t>(size);
    ix.slots.clear();
    ix.entries.clear();
    ix.words.clear();
    ix.placed = ix.used = 0;
    ix.entries.reserve(capacity);
    ix.words.reserve(static_cast<size_t>(capacity) * 3);
}

namespace {

LinkKey entry_key(const LinkIndex& ix, uint32_t entry) {
    LinkKey k{};
    const LinkIndex::Entry& e = ix.entries[entry];
    k.count = e.rest & 7;
    k.words[0] = e.first;
    for (uint32_t i = 1; i < k.count; i++) k.words[i] = ix.words[(e.rest >> 3) + i - 1];
    return k;
}

// Places the entries added since the last look-up, in the order added: an
// entry whose name is placed already stays out, so the first one wins.
void place_pending(LinkIndex& ix) {
    // The slots are cleared here rather than at the start, so that they are
    // still in the cache for the loop below.
    if (ix.slots.empty()) size_slots(ix, ix.first_size);
    for (uint32_t e = ix.placed; e < ix.entries.size(); e++) {
        if (2 * (ix.used + 1) > ix.slots.size()) {
            // Half full: twice the slots, every placed entry placed again.
            size_slots(ix, ix.slots.size() * 2);
            for (uint32_t p = 0; p < e; p++) {
                LinkKey k = entry_key(ix, p);
                uint64_t h = hash_key(k);
                uint32_t at = probe(ix, k, h);
                if (ix.slots[at] == 0) ix.slots[at] = tag_of(h) | (p + 1);
            }
        }
        LinkKey k = entry_key(ix, e);
        uint64_t h = hash_key(k);
        uint32_t at = probe(ix, k, h);
        if (ix.slots[at] != 0) continue;
        ix.slots[at] = tag_of(h) | (e + 1);
        ix.used++;
    }
    ix.placed = static_cast<uint32_t>(ix.entries.size());
}

}  // namespace

bool link_index_add(LinkIndex& ix, const LinkKey& key, uint32_t value) {
    if (ix.entries.size() >= ENTRY_MASK) return false;
    uint32_t rest = static_cast<uint32_t>(ix.words.size() << 3) | key.count;
    ix.entries.push_back({key.count ? key.words[0] : 0, value, rest});
    for (uint32_t i = 1; i < key.count; i++) ix.words.push_back(key.words[i]);
    return true;
}

const uint32_t* link_index_find(LinkIndex& ix, const LinkKey& key) {
    if (ix.placed < ix.entries.size()) place_pending(ix);
    if (ix.used == 0) return nullptr;
    uint32_t slot = ix.slots[probe(ix, key, hash_key(key))];
    return slot == 0 ? nullptr : &ix.entries[(slot & ENTRY_MASK) - 1].value;
}
