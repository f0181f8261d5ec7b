// Name resolution: every CALLS record becomes a jal to the first PROCS record
// of its name, every SEEKS pair receives the address of the first VARS
// record of its name.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "linker.h"
#include "objfmt.h"

namespace {

// Names match when their bytes agree up to the NUL, over the 28 bytes a link
// record keeps: a name of 28 or more characters matches every name that
// agrees with it in those 28. Case counts.
size_t name_length(const char* name) { return strnlen(name, SLOT_NAME_SIZE); }

std::string key_of(const char* name) { return std::string(name, name_length(name)); }

bool find_in(LinkIndex& index, const LinkKey& key) {
    const uint32_t* value = link_index_find(index, key);
    if (!value) return false;
    linker.found_value = *value;
    return true;
}

LinkKey index_key(const SymbolSlot& rec) { return link_key(rec, slot_name_length(rec)); }

// Walks a table's records in order a page at a time: next() copies out
// record k, asking the store for the page only when k starts one or when
// the store's mappings changed since.
struct RecordWalk {
    LinkTable table;
    const uint8_t* at = nullptr;
    uint32_t epoch = 0;
    SymbolSlot next(uint32_t k) {
        if (!at || k % SLOTS_PER_PAGE == 0 || epoch != ems_map_epoch) {
            at = table_record_bytes(table, k);
            epoch = ems_map_epoch;
        } else {
            at += sizeof(SymbolSlot);
        }
        SymbolSlot rec;
        std::memcpy(&rec, at, sizeof rec);
        return rec;
    }
};

// The first record of a table whose name agrees with rec's over the 28
// bytes a record keeps: the search the index stands for.
bool find_first_record(LinkTable table, uint32_t count, const SymbolSlot& rec) {
    RecordWalk walk{table};
    for (uint32_t j = 0; j < count; j++) {
        SymbolSlot p = walk.next(j);
        if (std::strncmp(p.name, rec.name, SLOT_NAME_SIZE) == 0) {
            linker.found_value = p.value;
            return true;
        }
    }
    return false;
}

// The first definition of rec's name: through the index, or with
// general_only by searching the table from its first record.
bool find_definition(LinkTable table, const SymbolSlot& rec) {
    if (linker.general_only)
        return find_first_record(table, table == TABLE_PROCS ? linker.proc_count : linker.var_count, rec);
    return find_in(table == TABLE_PROCS ? linker.proc_index : linker.var_index, index_key(rec));
}

// A reference position is usable when every word it touches lies wholly
// inside the image.
bool inside_image(uint32_t position, uint32_t bytes) {
    return static_cast<uint64_t>(position & ~3u) + bytes <= linker.image_size;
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

// What the reports of one pass need to find a record's owner without
// walking every object and every procedure for each report. Built at the
// pass's first report, and each object's part at its first report: per
// object, where its records of the pass's table end and where its PROCS
// begin, and the procedure that each range of positions lies in
// (procedure_steps below).
struct OwnerLookup {
    LinkTable table;
    std::vector<uint32_t> record_end{};
    std::vector<uint32_t> proc_start{};
    // Per object: (first position, PROCS record or NO_PROCEDURE) for each
    // range of positions with the same answer, by position.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> steps{};
    std::vector<uint8_t> prepared{};  // per object: steps made
};

constexpr uint32_t NO_PROCEDURE = UINT32_MAX;

bool candidate(const SymbolSlot& p, uint32_t base) { return (p.value & 0xF0000000u) == 0 && p.value >= base; }

// The answers of the plain scan below for every position at once. The scan
// ends on the first record, in record order, whose name is not empty and
// whose value is at least that of every later candidate at or before the
// position: it takes the first record of the largest value, and while the
// one taken has an empty name it takes the next one and goes on from there
// as from the start. So candidate i (name not empty, value v) is the answer
// for the positions from v up to, not including, the smallest value above v
// of a later candidate, unless an earlier record is the answer there too.
// Sorting and one sweep over those ranges take n log n for n procedures,
// where the scan took n for every report.
std::vector<std::pair<uint32_t, uint32_t>> procedure_steps(uint32_t first, uint32_t end, uint32_t base) {
    struct Candidate {
        uint32_t value, record;
        bool named;
    };
    std::vector<Candidate> c;
    for (uint32_t j = first; j < end; j++) {
        SymbolSlot p = table_record(TABLE_PROCS, j);
        if (candidate(p, base)) c.push_back({p.value, j, p.name[0] != 0});
    }
    // (position, +1 from here / -1 from here, record): the ranges' edges.
    std::vector<std::pair<uint64_t, std::pair<int, uint32_t>>> edges;
    std::set<uint32_t> later;  // values of the candidates behind the one looked at
    for (size_t k = c.size(); k-- > 0;) {
        if (c[k].named) {
            auto above = later.upper_bound(c[k].value);
            edges.push_back({c[k].value, {1, c[k].record}});
            if (above != later.end()) edges.push_back({*above, {-1, c[k].record}});
        }
        later.insert(c[k].value);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<uint32_t, uint32_t>> steps;
    std::set<uint32_t> open;  // records whose range holds the position
    for (size_t k = 0; k < edges.size();) {
        uint64_t at = edges[k].first;
        for (; k < edges.size() && edges[k].first == at; k++) {
            if (edges[k].second.first > 0)
                open.insert(edges[k].second.second);
            else
                open.erase(edges[k].second.second);
        }
        uint32_t answer = open.empty() ? NO_PROCEDURE : *open.begin();
        if (steps.empty() || steps.back().second != answer) steps.push_back({static_cast<uint32_t>(at), answer});
    }
    return steps;
}

// The procedure holding a position: of the candidates at or before it, in
// record order, each one taken that lies beyond the one taken so far, or any
// one while the one taken has an empty name (the plain scan, which the
// general path runs for every report).
std::string procedure_at(OwnerLookup& look, size_t object, uint32_t base, uint32_t position) {
    uint32_t first = look.proc_start[object], end = first + linker.object_tally[object].procs;
    if (!linker.general_only) {
        if (!look.prepared[object]) {
            look.steps[object] = procedure_steps(first, end, base);
            look.prepared[object] = 1;
        }
        const std::vector<std::pair<uint32_t, uint32_t>>& steps = look.steps[object];
        auto after = std::upper_bound(steps.begin(), steps.end(), std::make_pair(position, UINT32_MAX));
        if (after == steps.begin() || (after - 1)->second == NO_PROCEDURE) return "";
        return key_of(table_record(TABLE_PROCS, (after - 1)->second).name);
    }
    std::string procedure;
    uint32_t best = 0;
    for (uint32_t j = first; j < end; j++) {
        SymbolSlot p = table_record(TABLE_PROCS, j);
        if (!candidate(p, base) || p.value > position) continue;
        if (procedure.empty() || p.value > best) {
            best = p.value;
            procedure = key_of(p.name);
        }
    }
    return procedure;
}

RecordOwner owner_of(OwnerLookup& look, uint32_t k, uint32_t position) {
    RecordOwner owner{0, false, "", 0};
    if (look.table == TABLE_CALLS && k == 0) {  // written before any object, for the stub's jal main
        owner.start_stub = true;
        return owner;
    }
    size_t objects = linker.object_tally.size();
    if (look.record_end.size() != objects) {
        look.record_end.assign(objects, 0);
        look.proc_start.assign(objects, 0);
        look.steps.assign(objects, {});
        look.prepared.assign(objects, 0);
        uint32_t records = look.table == TABLE_CALLS ? 1 : 0, procs = 0;
        for (size_t o = 0; o < objects; o++) {
            records += look.table == TABLE_CALLS ? linker.object_tally[o].calls : linker.object_tally[o].seeks;
            look.record_end[o] = records;
            look.proc_start[o] = procs;
            procs += linker.object_tally[o].procs;
        }
    }
    // The first object whose records reach past k, or else the last one.
    if (objects > 0) {
        size_t o = static_cast<size_t>(std::upper_bound(look.record_end.begin(), look.record_end.end(), k) -
                                       look.record_end.begin());
        owner.object = o < objects ? o : objects - 1;
    }
    uint32_t base = owner.object < linker.map_objects.size() ? linker.map_objects[owner.object].base : 0;
    owner.offset = position - base;
    if (owner.object < objects) owner.procedure = procedure_at(look, owner.object, base, position);
    return owner;
}

// The stderr line of a record's problem, naming the object that holds it
// and the procedure the reference stands in.
void record_problem(OwnerLookup& look, bool missing, const SymbolSlot& rec, uint32_t k) {
    LinkTable table = look.table;
    RecordOwner owner = owner_of(look, k, rec.value);
    std::string name = key_of(rec.name);
    const char* file = owner.object < linker.map_objects.size() ? linker.map_objects[owner.object].path.c_str() : "vantor";
    if (owner.start_stub) {
        link_problem(file, "can't find PROC 'main': the MAIN object must define PROC main, where the program starts");
        return;
    }
    char where[128];
    if (owner.procedure.empty())
        std::snprintf(where, sizeof where, "at code offset 0x%X, before any procedure of this object", owner.offset);
    else
        std::snprintf(where, sizeof where, "in procedure '%s'", owner.procedure.c_str());
    if (missing) {
        link_problem(file, "can't find %s '%s', %s %s", table == TABLE_CALLS ? "PROC" : "VARS", name.c_str(),
                     table == TABLE_CALLS ? "called" : "used", where);
        note_missing_name(file, table == TABLE_CALLS, name);
    } else
        link_problem(file, "%s record '%s' at code offset 0x%X lies outside the image (%s)",
                     table == TABLE_CALLS ? "CALLS" : "SEEKS", name.c_str(), owner.offset, where);
}

// One counted error line about record k: "Error <problem> (name) [page:slot]",
// the problem a name that is not defined (missing) or a position outside
// the image. Before the first message of a pass, its "Connecting" line is
// ended.
void report_record(bool* first, OwnerLookup& look, bool missing, const SymbolSlot& rec, uint32_t k) {
    bool calls = look.table == TABLE_CALLS;
    const char* problem = missing ? (calls ? "Can't find PROC" : "Can't find VARS")
                                  : (calls ? "CALLS position outside the image" : "SEEKS position outside the image");
    if (*first) std::printf("\n");
    *first = false;
    std::printf("Error %s (%.*s) [%u:%u]\n", problem, static_cast<int>(strnlen(rec.name, SLOT_NAME_SIZE)), rec.name,
                static_cast<unsigned>(k >> 9), static_cast<unsigned>(k & (SLOTS_PER_PAGE - 1)));
    linker.error_count += 1;
    record_problem(look, missing, rec, k);
}

}  // namespace

bool find_proc(const char* name) { return find_in(linker.proc_index, link_key(std::string_view(name, name_length(name)))); }
bool find_var(const char* name) { return find_in(linker.var_index, link_key(std::string_view(name, name_length(name)))); }

void connect_calls() {
    bool first = linker.error_count == 0;
    RecordWalk calls{TABLE_CALLS};
    OwnerLookup owners{TABLE_CALLS};
    for (uint32_t k = 0; k < linker.call_count; k++) {
        SymbolSlot rec = calls.next(k);
        if (!find_definition(TABLE_PROCS, rec)) {
            report_record(&first, owners, true, rec, k);
            continue;
        }
        if (!inside_image(rec.value, 4)) {
            report_record(&first, owners, false, rec, k);
            continue;
        }
        uint32_t v = linker.found_value;
        // An offset far beyond the image would carry out of the 26-bit
        // target field into the opcode; the field keeps only its own bits.
        uint32_t field = (v & 0xF0000000u) ? (v & 0x0FFFFFFFu) >> 2 : (0x00080010u + (v >> 2)) & 0x03FFFFFFu;
        if (uint8_t* p = image_at(rec.value & ~3u)) store_be32(p, 0x0C000000u + field);
        linker.image_pos = rec.value + 4;
    }
}

void connect_seeks() {
    bool first = true;
    RecordWalk seeks{TABLE_SEEKS};
    OwnerLookup owners{TABLE_SEEKS};
    for (uint32_t k = 0; k < linker.seek_count; k++) {
        SymbolSlot rec = seeks.next(k);
        if (!find_definition(TABLE_VARS, rec)) {
            report_record(&first, owners, true, rec, k);
            continue;
        }
        // The gap flag sits in the first word, so that word is checked
        // before it is read and the second one after.
        bool fits = inside_image(rec.value, 4);
        uint32_t w = 0;
        if (fits) {
            if (const uint8_t* p = image_at(rec.value & ~3u)) w = load_be32(p);
            linker.image_pos = rec.value + 4;
            fits = inside_image(rec.value, (w & 0x2000) ? 12 : 8);
        }
        if (!fits) {
            report_record(&first, owners, false, rec, k);
            continue;
        }
        patch_pair(rec.value, linker.found_value, (w & 0x1000) != 0, (w & 0x2000) != 0);
    }
}
