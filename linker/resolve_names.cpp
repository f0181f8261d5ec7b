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

bool find_in(const LinkIndex& index, const LinkKey& key) {
    const uint32_t* value = link_index_find(index, key);
    if (!value) return false;
    found_value = *value;
    return true;
}

LinkKey index_key(const SymbolSlot& rec) { return link_key(rec, slot_name_length(rec)); }

// Walks a table's records in order a page at a time: next() copies out
// record k, taking the page from the store only when k starts one or after
// the window was moved (restart()).
struct RecordWalk {
    LinkTable table;
    const uint8_t* at = nullptr;
    SymbolSlot next(uint32_t k) {
        if (!at || k % SLOTS_PER_PAGE == 0) at = table_record_bytes(table, k);
        else at += sizeof(SymbolSlot);
        SymbolSlot rec;
        std::memcpy(&rec, at, sizeof rec);
        return rec;
    }
    void restart() { at = nullptr; }
};

// A reference position is usable when every word it touches lies wholly
// inside the image.
bool inside_image(uint32_t position, uint32_t bytes) {
    return static_cast<uint64_t>(position & ~3u) + bytes <= image_size;
}

// Where a CALLS or SEEKS record came from: its object and the procedure
// whose code holds the reference, the nearest of that object's own PROCS
// at or before the reference (absolute ones lie outside its code).
struct RecordOwner {
    size_t object;
    bool start_stub;        // the linker's own call of main
    std::string procedure;  // empty when no procedure of the object precedes
    uint32_t offset;        // the reference's offset in the object's code
};

RecordOwner owner_of(LinkTable table, uint32_t k, uint32_t position) {
    RecordOwner owner{0, false, "", 0};
    uint32_t first = 0, procs = 0;
    if (table == TABLE_CALLS) {
        if (k == 0) {  // written before any object, for the stub's jal main
            owner.start_stub = true;
            return owner;
        }
        first = 1;
    }
    for (size_t o = 0; o < object_tally.size(); o++) {
        uint32_t n = table == TABLE_CALLS ? object_tally[o].calls : object_tally[o].seeks;
        if (k < first + n || o + 1 == object_tally.size()) {
            owner.object = o;
            break;
        }
        first += n;
        procs += object_tally[o].procs;
    }
    uint32_t base = owner.object < map_objects.size() ? map_objects[owner.object].base : 0;
    owner.offset = position - base;
    uint32_t best = 0;
    for (uint32_t j = procs; owner.object < object_tally.size() && j < procs + object_tally[owner.object].procs; j++) {
        SymbolSlot p = table_record(TABLE_PROCS, j);
        bool absolute = (p.value & 0xF0000000u) != 0;
        if (absolute || p.value < base || p.value > position) continue;
        if (owner.procedure.empty() || p.value > best) {
            best = p.value;
            owner.procedure = key_of(p.name);
        }
    }
    return owner;
}

// The stderr line of a record's problem, naming the object that holds it
// and the procedure the reference stands in.
void record_problem(LinkTable table, bool missing, const SymbolSlot& rec, uint32_t k) {
    RecordOwner owner = owner_of(table, k, rec.value);
    std::string name = key_of(rec.name);
    const char* file = owner.object < map_objects.size() ? map_objects[owner.object].path.c_str() : "vantor";
    if (owner.start_stub) {
        link_problem(file, "can't find PROC 'main': the MAIN object must define PROC main, where the program starts");
        return;
    }
    char where[128];
    if (owner.procedure.empty())
        std::snprintf(where, sizeof where, "at code offset 0x%X, before any procedure of this object", owner.offset);
    else
        std::snprintf(where, sizeof where, "in procedure '%s'", owner.procedure.c_str());
    if (missing)
        link_problem(file, "can't find %s '%s', %s %s", table == TABLE_CALLS ? "PROC" : "VARS", name.c_str(),
                     table == TABLE_CALLS ? "called" : "used", where);
    else
        link_problem(file, "%s record '%s' at code offset 0x%X lies outside the image (%s)",
                     table == TABLE_CALLS ? "CALLS" : "SEEKS", name.c_str(), owner.offset, where);
}

// One counted error line about record k: "Error <problem> (name) [page:slot]",
// the problem a name that is not defined (missing) or a position outside
// the image. Before the first message of a pass, its "Connecting" line is
// ended.
void report_record(bool* first, LinkTable table, bool missing, const SymbolSlot& rec, uint32_t k) {
    bool calls = table == TABLE_CALLS;
    const char* problem = missing ? (calls ? "Can't find PROC" : "Can't find VARS")
                                  : (calls ? "CALLS position outside the image" : "SEEKS position outside the image");
    if (*first) std::printf("\n");
    *first = false;
    std::printf("Error %s (%.*s) [%u:%u]\n", problem, static_cast<int>(strnlen(rec.name, SLOT_NAME_SIZE)), rec.name,
                static_cast<unsigned>(k >> 9), static_cast<unsigned>(k & (SLOTS_PER_PAGE - 1)));
    error_count += 1;
    record_problem(table, missing, rec, k);
}

}  // namespace

bool find_proc(const char* name) { return find_in(proc_index, link_key(std::string_view(name, strnlen(name, SLOT_NAME_SIZE)))); }
bool find_var(const char* name) { return find_in(var_index, link_key(std::string_view(name, strnlen(name, SLOT_NAME_SIZE)))); }

void connect_calls() {
    bool first = error_count == 0;
    // A report looks through PROCS pages, which moves the tables' window.
    RecordWalk calls{TABLE_CALLS};
    for (uint32_t k = 0; k < call_count; k++) {
        SymbolSlot rec = calls.next(k);
        if (!find_in(proc_index, index_key(rec))) {
            report_record(&first, TABLE_CALLS, true, rec, k);
            calls.restart();
            continue;
        }
        if (!inside_image(rec.value, 4)) {
            report_record(&first, TABLE_CALLS, false, rec, k);
            calls.restart();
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
    RecordWalk seeks{TABLE_SEEKS};
    for (uint32_t k = 0; k < seek_count; k++) {
        SymbolSlot rec = seeks.next(k);
        if (!find_in(var_index, index_key(rec))) {
            report_record(&first, TABLE_SEEKS, true, rec, k);
            seeks.restart();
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
            report_record(&first, TABLE_SEEKS, false, rec, k);
            seeks.restart();
            continue;
        }
        patch_pair(rec.value, found_value, (w & 0x1000) != 0, (w & 0x2000) != 0);
    }
}
