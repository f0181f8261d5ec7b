// Equates: their table and index, and the replacement of a word that names
// one by the text its chain of equates ends with.
#include <array>
#include <cstring>
#include <string_view>

#include "asm_state.h"

namespace {

// Notes the length and the first and last bytes of an equate's name, by
// which may_name_equate turns most other words away without a look-up.
void mark_equate_shape(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(WORD_MAX)) return;
    indexes.equate_shape[name.size()][static_cast<uint8_t>(name.front())] |= 1;
    indexes.equate_shape[name.size()][static_cast<uint8_t>(name.back())] |= 2;
}

// Replaces a word that names equate n by the text its chain of replacements
// ends with, setting *length to the text's length; false for a loop.
bool replace_by_equate(char* word, uint32_t n, size_t* length) {
    int32_t end = equate_chain_end(n);
    if (end < 0) {
        if (!indexes.loop_reported[n]) {
            indexes.loop_reported[n] = 1;
            asm_error("Equate loop", word);
        }
        return false;
    }
    // Both are buffers of EQUATE_FIELD + 1 bytes, the text NUL-padded.
    std::memcpy(word, indexes.equate_text[static_cast<uint32_t>(end)].data(), EQUATE_FIELD + 1);
    *length = indexes.equate_length[static_cast<uint32_t>(end)];
    return true;
}

}  // namespace

void add_equate(const char* name, const char* text) {
    size_t name_length = strnlen(name, EQUATE_FIELD), text_length = strnlen(text, EQUATE_FIELD);
    uint8_t rec[64] = {};
    std::memcpy(rec, name, name_length);
    std::memcpy(rec + EQUATE_FIELD, text, text_length);
    if (!table_append(T_EQUATES, rec)) return;
    uint32_t n = static_cast<uint32_t>(indexes.equate_text.size());
    std::string_view key(name, name_length);
    if (!name_index_add(indexes.equates, key, n)) return;
    mark_equate_shape(key);
    std::array<char, EQUATE_FIELD + 1> t{};
    std::memcpy(t.data(), text, text_length);
    indexes.equate_text.push_back(t);
    indexes.equate_length.push_back(static_cast<uint8_t>(text_length));
    indexes.chain_end.push_back(0);
    indexes.chain_stamp.push_back(0);
    indexes.visit_stamp.push_back(0);
    indexes.loop_reported.push_back(0);
    indexes.generation++;  // a new name can extend any chain
}

int32_t equate_chain_end(uint32_t n) {
    // Each name's end of chain is worked out once (until the next equate is
    // added), so long chains and loops cost nothing on later uses.
    if (indexes.chain_stamp[n] == indexes.generation) return indexes.chain_end[n];
    std::vector<uint32_t>& path = indexes.chain_path;
    path.clear();
    indexes.walk++;
    int32_t end;
    for (uint32_t current = n;;) {
        if (indexes.chain_stamp[current] == indexes.generation) {
            end = indexes.chain_end[current];
            break;
        }
        if (indexes.visit_stamp[current] == indexes.walk) {  // back at a name already replaced
            end = -1;
            break;
        }
        indexes.visit_stamp[current] = indexes.walk;
        path.push_back(current);
        const uint32_t* next =
            name_index_find(indexes.equates, static_cast<const char*>(indexes.equate_text[current].data()));
        if (!next) {
            end = static_cast<int32_t>(current);
            break;
        }
        current = *next;
    }
    for (uint32_t name : path) {
        indexes.chain_stamp[name] = indexes.generation;
        indexes.chain_end[name] = end;
    }
    return end;
}

bool substitute_equates(char* word, size_t* length) {
    const uint32_t* first = name_index_find(indexes.equates, std::string_view(word, *length));
    if (!first) return true;
    return replace_by_equate(word, *first, length);
}

bool substitute_equates_hashed(char* word, size_t* length, uint32_t hash) {
    const uint32_t* first = name_index_find_hashed(indexes.equates, std::string_view(word, *length), hash);
    if (!first) return true;
    return replace_by_equate(word, *first, length);
}
