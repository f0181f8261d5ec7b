// Name resolution: every CALLS record becomes a jal to the first PROCS record
// of its name, every SEEKS pair receives the address of the first VARS
// record of its name.
#include <cstdio>
#include <cstring>

#include "linker.h"

namespace {

// Names match when their bytes agree up to the NUL, over the 28 bytes a link
// record keeps: a name of 28 or more characters matches every name that
// agrees with it in those 28. Case counts.
std::string key_of(const char* name) { return std::string(name, strnlen(name, SLOT_NAME_SIZE)); }

bool find_in(const std::unordered_map<std::string, uint32_t>& index, const char* name) {
    auto it = index.find(key_of(name));
    if (it == index.end()) return false;
    found_value = it->second;
    return true;
}

// A reference position is usable when every word it touches lies wholly
// inside the image.
bool inside_image(uint32_t position, uint32_t bytes) {
    return static_cast<uint64_t>(position & ~3u) + bytes <= image_size;
}

// One counted error line about record k: "Error <problem> (name) [page:slot]".
// Before the first message of a pass, its "Connecting" line is ended.
void report_record(bool* first, const char* problem, const char* name, uint32_t k) {
    if (*first) std::printf("\n");
    *first = false;
    std::printf("Error %s (%.*s) [%u:%u]\n", problem, static_cast<int>(strnlen(name, SLOT_NAME_SIZE)), name,
                static_cast<unsigned>(k >> 9), static_cast<unsigned>(k & (SLOTS_PER_PAGE - 1)));
    error_count += 1;
}

}  // namespace

bool find_proc(const char* name) { return find_in(proc_index, name); }
bool find_var(const char* name) { return find_in(var_index, name); }

void connect_calls() {
    bool first = error_count == 0;
    for (uint32_t k = 0; k < call_count; k++) {
        SymbolSlot rec = table_record(TABLE_CALLS, k);
        if (!find_proc(rec.name)) {
            report_record(&first, "Can't find PROC", rec.name, k);
            continue;
        }
        if (!inside_image(rec.value, 4)) {
            report_record(&first, "CALLS position outside the image", rec.name, k);
            continue;
        }
        uint32_t v = found_value;
        // An offset far beyond the image would carry out of the 26-bit
        // target field into the opcode; the field keeps only its own bits.
        uint32_t field = (v & 0xF0000000u) ? (v & 0x0FFFFFFFu) >> 2 : (0x00080010u + (v >> 2)) & 0x03FFFFFFu;
        image_pos = rec.value;
        image_put_word(0x0C000000u + field);
    }
}

void connect_seeks() {
    bool first = true;
    for (uint32_t k = 0; k < seek_count; k++) {
        SymbolSlot rec = table_record(TABLE_SEEKS, k);
        if (!find_var(rec.name)) {
            report_record(&first, "Can't find VARS", rec.name, k);
            continue;
        }
        // The gap flag sits in the first word, so that word is checked
        // before it is read and the second one after.
        bool fits = inside_image(rec.value, 4);
        uint32_t w = 0;
        if (fits) {
            image_pos = rec.value;
            w = image_get_word();
            fits = inside_image(rec.value, (w & 0x2000) ? 12 : 8);
        }
        if (!fits) {
            report_record(&first, "SEEKS position outside the image", rec.name, k);
            continue;
        }
        patch_pair(rec.value, found_value, (w & 0x1000) != 0, (w & 0x2000) != 0);
    }
}
