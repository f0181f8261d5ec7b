// Object loading: the start stub, the link tables, the image store and the
// instruction-pair patch that resolution shares.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "linker.h"
#include "objfmt.h"

uint8_t* image_page_from_store(uint32_t page) {
    uint8_t* bytes = ems_page_bytes(linker.image_handle, static_cast<uint16_t>(page));
    linker.image_page_at_hand = ImagePage{bytes, linker.image_handle, page, ems_map_epoch};
    return bytes;
}

namespace {

// Copies as many of the n bytes to image_pos on as its page takes, moves
// image_pos past them and returns their number.
uint32_t image_put_part(const uint8_t* bytes, uint32_t n) {
    uint32_t offset = linker.image_pos & 0x3FFF;
    uint32_t room = EMS_PAGE_SIZE - offset;
    uint32_t part = n < room ? n : room;
    if (uint8_t* p = image_at(linker.image_pos)) std::memcpy(p, bytes, part);
    linker.image_pos += part;
    return part;
}

uint16_t* count_of(LinkTable table) {
    switch (table) {
        case TABLE_PROCS: return &linker.proc_count;
        case TABLE_CALLS: return &linker.call_count;
        case TABLE_VARS: return &linker.var_count;
        default: return &linker.seek_count;
    }
}

RecordTable& table_of(LinkTable table) {
    RecordTable& t = linker.link_tables[table];
    uint16_t count = *count_of(table);
    if (t.handle != linker.table_handle || t.count != count) {
        // Stores allocated, or counts set, outside link_begin.
        record_table_init(t, linker.table_handle, TABLE_WINDOW, static_cast<uint16_t>(table * PAGES_PER_TABLE),
                          sizeof(SymbolSlot), SLOTS_PER_PAGE, TABLE_CAPACITY);
        t.count = count;
    }
    return t;
}

// Appends one record, its name field already the first 28 bytes with zeros
// after the name's NUL (so equal names always have equal fields), key its
// name's index key. The caller has checked the capacity.
void append_record(LinkTable table, RecordTable& t, const SymbolSlot& slot, const LinkKey& key) {
    record_table_append(t, reinterpret_cast<const uint8_t*>(&slot));
    if (table == TABLE_PROCS || table == TABLE_VARS)  // first wins
        link_index_add(table == TABLE_PROCS ? linker.proc_index : linker.var_index, key, slot.value);
    *count_of(table) += 1;
}

// The name field of a NUL-terminated name: its first 28 bytes, zeros after
// the NUL; returns the name's length within the field.
size_t fill_name_field(const char* name, SymbolSlot* slot) {
    size_t length = SLOT_NAME_SIZE;
    for (size_t i = 0; i < static_cast<size_t>(SLOT_NAME_SIZE); i++) {
        if (length == static_cast<size_t>(SLOT_NAME_SIZE) && name[i] == 0) length = i;
        slot->name[i] = i < length ? name[i] : 0;
    }
    return length;
}

void add_record(LinkTable table, const char* name, uint32_t value) {
    SymbolSlot slot;
    size_t length = fill_name_field(name, &slot);
    slot.value = value;
    append_record(table, table_of(table), slot, link_key(slot, length));
}

// The name at p, whose longest form (32 bytes) lies ahead in the data, as
// the four words of its record field, each masked to the bytes before the
// NUL (little-endian hosts); *length is the name's length within the field.
// Returns the number of bytes the name takes (its NUL included).
inline size_t name_field_words(const uint8_t* p, uint64_t words[4], size_t* length) {
    size_t n = first_zero_of_32(p);
    *length = n < static_cast<size_t>(SLOT_NAME_SIZE) ? n : SLOT_NAME_SIZE;
    for (size_t i = 0; i < 4; i++) {
        uint64_t w;
        std::memcpy(&w, p + 8 * i, 8);
        size_t keep = *length > 8 * i ? *length - 8 * i : 0;
        words[i] = keep >= 8 ? w : w & ((uint64_t{1} << (8 * keep)) - 1);
    }
    return n < static_cast<size_t>(OBJ_NAME_MAX) ? n + 1 : n;
}

// Stores a record field's words (name_field_words) into the 28 name bytes
// at to.
inline void store_name_field(uint8_t* to, const uint64_t words[4]) {
    uint32_t last = static_cast<uint32_t>(words[3]);
    std::memcpy(to, &words[0], 8);
    std::memcpy(to + 8, &words[1], 8);
    std::memcpy(to + 16, &words[2], 8);
    std::memcpy(to + 24, &last, 4);
}

// The value of a record as the link table keeps it: PROCS rebased onto the
// object's code, VARS onto its run address, CALLS and SEEKS positions always.
uint32_t rebase(LinkTable table, uint32_t value, uint32_t base) {
    bool absolute = (value & 0xF0000000u) != 0;
    switch (table) {
        case TABLE_PROCS: return absolute ? value : value + base;
        case TABLE_VARS: return absolute ? value : value + base + IMAGE_BASE;
        default: {
            // One that would wrap past 4 GiB stays out of the image instead
            // of wrapping into it.
            uint64_t at = static_cast<uint64_t>(value) + base;
            return at > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
        }
    }
}

// Loads records of one table while each one's longest form (32 name bytes
// and the value) ends before the data does, each written straight into its
// place in the table page, eight name bytes at a time; returns how many it
// loaded, of n. Only for little-endian hosts and links without a map: the
// rest goes the general way. The caller has checked the capacity. The
// table, the cursor and the counts are kept in locals for a page's run of
// records, as the stores into the page could otherwise be any of them.
template <LinkTable TABLE>
uint16_t load_records_in_place(ObjCursor& f, RecordTable& t, uint32_t base, uint16_t n) {
    const uint8_t* data = f.data;
    const size_t size = f.size;
    size_t pos = f.pos;
    uint16_t i = 0;
    while (i < n && size - pos >= static_cast<size_t>(OBJ_NAME_MAX) + 4) {
        uint32_t room;
        uint8_t* rec = record_table_run(t, &room);
        if (!rec) break;
        uint32_t k = 0;
        for (; k < room && i < n && size - pos >= static_cast<size_t>(OBJ_NAME_MAX) + 4; k++, i++) {
            const uint8_t* p = data + pos;
            uint64_t m[4];
            size_t length;
            size_t name_bytes = name_field_words(p, m, &length);
            uint32_t value = rebase(TABLE, load_be32(p + name_bytes), base);
            pos += name_bytes + 4;
            store_name_field(rec, m);
            std::memcpy(rec + SLOT_NAME_SIZE, &value, 4);
            rec += sizeof(SymbolSlot);
            if constexpr (TABLE == TABLE_PROCS || TABLE == TABLE_VARS) {
                LinkKey key;
                for (size_t j = 0; j < 4; j++) key.words[j] = m[j];
                key.count = static_cast<uint32_t>((length + 7) / 8);
                link_index_add(TABLE == TABLE_PROCS ? linker.proc_index : linker.var_index, key, value);
            }
        }
        record_table_added(t, k);
        *count_of(TABLE) = static_cast<uint16_t>(*count_of(TABLE) + k);
    }
    f.pos = pos;
    return i;
}

uint16_t load_records_in_place(ObjCursor& f, LinkTable table, RecordTable& t, uint32_t base, uint16_t n) {
    switch (table) {
        case TABLE_PROCS: return load_records_in_place<TABLE_PROCS>(f, t, base, n);
        case TABLE_CALLS: return load_records_in_place<TABLE_CALLS>(f, t, base, n);
        case TABLE_VARS: return load_records_in_place<TABLE_VARS>(f, t, base, n);
        default: return load_records_in_place<TABLE_SEEKS>(f, t, base, n);
    }
}

const char* const TABLE_NAMES[4] = {"PROCS", "CALLS", "VARS", "SEEKS"};

void report_truncated(const char* path) {
    std::printf("\nError Object file \"%s\" ends before its last field\n", path);
    link_problem(path, "the object file ends before its last field");
}

// Reads one named table of an object into the link table, rebasing values.
bool load_table(ObjCursor& f, const char* path, LinkTable table, uint32_t base, uint16_t* tally) {
    uint16_t n;
    if (!read_count(f, &n)) {
        report_truncated(path);
        return false;
    }
    *tally = n;
    if (static_cast<uint32_t>(*count_of(table)) + n > TABLE_CAPACITY) {
        std::printf("\nError Too many %s in \"%s\" (at most %u in all objects together)\n",
                    TABLE_NAMES[table], path, TABLE_CAPACITY);
        link_problem(path, "too many %s records: %u with this object's %u, at most %u in all objects together",
                     TABLE_NAMES[table], static_cast<unsigned>(*count_of(table)) + n, static_cast<unsigned>(n),
                     TABLE_CAPACITY);
        return false;
    }
    RecordTable& t = table_of(table);
    uint16_t i = 0;
    if constexpr (std::endian::native == std::endian::little)
        if (!linker.map_symbols_wanted && !linker.general_only) i = load_records_in_place(f, table, t, base, n);
    for (; i < n; i++) {
        char name[OBJ_NAME_MAX + 1];
        uint32_t value;
        bool terminated;
        if (!read_link_record(f, name, &value, &terminated)) {
            report_truncated(path);
            return false;
        }
        SymbolSlot slot;
        size_t length = fill_name_field(name, &slot);
        LinkKey key = link_key(slot, length);
        bool absolute = (value & 0xF0000000u) != 0;
        value = rebase(table, value, base);
        slot.value = value;
        append_record(table, t, slot, key);
        if (linker.map_symbols_wanted && (table == TABLE_PROCS || table == TABLE_VARS)) {
            char kind = absolute ? 'A' : table == TABLE_PROCS ? 'T' : 'D';
            uint32_t address = absolute || table == TABLE_VARS ? value : value + IMAGE_BASE;
            linker.map_symbols.push_back(
                MapSymbol{address, kind, table == TABLE_VARS, std::string(slot.name, length), linker.map_objects.size() - 1});
        }
    }
    return true;
}

}  // namespace

void image_put_word(uint32_t word) {
    if (uint8_t* p = image_at(linker.image_pos & ~3u)) store_be32(p, word);
    linker.image_pos += 4;
}

uint32_t image_get_word() {
    uint32_t word = 0;
    if (uint8_t* p = image_at(linker.image_pos & ~3u)) word = load_be32(p);
    linker.image_pos += 4;
    return word;
}

void add_proc(const char* name, uint32_t value) { add_record(TABLE_PROCS, name, value); }
void add_call(const char* name, uint32_t value) { add_record(TABLE_CALLS, name, value); }
void add_var(const char* name, uint32_t value) { add_record(TABLE_VARS, name, value); }
void add_seek(const char* name, uint32_t value) { add_record(TABLE_SEEKS, name, value); }

void image_put_bytes(const uint8_t* bytes, uint32_t n) {
    while (n > 0) {
        uint32_t part = image_put_part(bytes, n);
        bytes += part;
        n -= part;
    }
}

const uint8_t* table_record_bytes(LinkTable table, uint32_t k) { return record_table_at(table_of(table), k); }

SymbolSlot table_record(LinkTable table, uint32_t k) {
    SymbolSlot copy;
    std::memcpy(&copy, record_table_at(table_of(table), k), sizeof copy);
    return copy;
}

void patch_pair(uint32_t position, uint32_t address, bool carry, bool gap) {
    uint32_t high = address >> 16;
    uint32_t low = address & 0xFFFF;
    // A sign-extending second instruction subtracts 0x10000 when low has its
    // top bit set; the high half makes up for it.
    if (carry && low >= 0x8000) high = (high + 1) & 0xFFFF;
    // Each word is read and written where its page lies; a word beyond the
    // store reads as zero and takes nothing, as image_get_word and
    // image_put_word have it.
    uint32_t first = position & ~3u;
    if (uint8_t* p = image_at(first)) store_be32(p, (load_be32(p) & 0xFFFF0000u) | high);
    if (uint8_t* p = image_at(first + (gap ? 8 : 4))) store_be32(p, (load_be32(p) & 0xFFFF0000u) | low);
    linker.image_pos = position + (gap ? 12 : 8);
}

void write_start_stub() {
    static const uint32_t STUB[STUB_SIZE / 4] = {
        0x00000000, 0x00000000, 0x00000000,
        0x3C1D803F,  // lui sp, 0x803F
        0x37BDFFF0,  // ori sp, sp, 0xFFF0
        0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
        0x00000000,  // becomes jal main
        0x00000000, 0x00000000, 0x00000000, 0x00000000,
    };
    for (uint32_t word : STUB) image_put_word(word);
    add_call("main", STUB_MAIN_CALL);
}

namespace {

// Reads the object's fields out of the whole file; base is its image offset.
bool read_object(ObjCursor& f, const char* path, uint32_t base) {
    uint8_t kind;
    if (!read_kind(f, &kind)) {  // the driver has judged the kind already
        report_truncated(path);
        return false;
    }
    ObjectTally tally{};
    if (!load_table(f, path, TABLE_PROCS, base, &tally.procs) ||
        !load_table(f, path, TABLE_CALLS, base, &tally.calls) ||
        !load_table(f, path, TABLE_VARS, base, &tally.vars) ||
        !load_table(f, path, TABLE_SEEKS, base, &tally.seeks))
        return false;
    linker.object_tally.push_back(tally);

    if (!read_count(f, &linker.fixup_count)) {
        report_truncated(path);
        return false;
    }
    if (linker.fixup_count > FIXUP_CAPACITY) {
        std::printf("\nError Too many FIXUPS in \"%s\" (%u, at most %u per object)\n", path,
                    static_cast<unsigned>(linker.fixup_count), static_cast<unsigned>(FIXUP_CAPACITY));
        link_problem(path, "too many FIXUPS entries: %u, at most %u per object", static_cast<unsigned>(linker.fixup_count),
                     static_cast<unsigned>(FIXUP_CAPACITY));
        linker.fixup_count = 0;
        return false;
    }
    uint32_t raw_position[FIXUP_CAPACITY];  // as in the file, for the message
    for (uint16_t i = 0; i < linker.fixup_count; i++) {
        uint32_t position, target;
        if (!read_fixup(f, &position, &target)) {
            report_truncated(path);
            return false;
        }
        raw_position[i] = position;
        // A position that wraps past 4 GiB lies outside any image; keep it
        // out of reach instead of letting it wrap into the image.
        uint64_t at = static_cast<uint64_t>(position) + base;
        linker.fixup_list[i].position = at > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
        linker.fixup_list[i].address = target + base + IMAGE_BASE;
    }

    uint32_t length;
    if (!read_code_length(f, &length)) {
        report_truncated(path);
        return false;
    }
    if (length > IMAGE_MAX - base) {
        std::printf("\nError Image too long: \"%s\" would end it at %llu bytes, a cartridge holds %lu\n",
                    path, static_cast<unsigned long long>(base) + length,
                    static_cast<unsigned long>(IMAGE_MAX));
        link_problem(path, "image too long: this object's %lu bytes of code would end it at %llu bytes, a cartridge "
                           "holds %lu",
                     static_cast<unsigned long>(length), static_cast<unsigned long long>(base) + length,
                     static_cast<unsigned long>(IMAGE_MAX));
        return false;
    }
    const uint8_t* code = read_bytes(f, length);
    if (!code) {
        report_truncated(path);
        return false;
    }
    const uint32_t end = base + length;

    // Both words of every pair must lie inside this object's code.
    for (uint16_t i = 0; i < linker.fixup_count; i++) {
        if (static_cast<uint64_t>(linker.fixup_list[i].position & ~3u) + 8 > end) {
            std::printf("\nError FIXUPS position outside the image in \"%s\" (entry %u at %lX)\n", path,
                        static_cast<unsigned>(i), static_cast<unsigned long>(raw_position[i]));
            link_problem(path, "FIXUPS entry %u (numbered from 0) at position 0x%lX lies outside the object's code",
                         static_cast<unsigned>(i), static_cast<unsigned long>(raw_position[i]));
            image_put_bytes(code, length);  // the image holds the code, unpatched, as before a failed check
            return false;
        }
    }
    // The code goes in whole, then each pair is patched where it lies, in
    // list order, so that a half two pairs set keeps the last one's value.
    linker.image_pos = base;
    image_put_bytes(code, length);
    for (uint16_t i = 0; i < linker.fixup_count; i++)
        patch_pair(linker.fixup_list[i].position, linker.fixup_list[i].address, true, false);
    linker.image_pos = end;
    return true;
}

}  // namespace

bool load_object(const char* path) {
    linker.image_size = linker.image_pos;
    int fd = take_kept_object(path);
    if (fd < 0) fd = open_object(path);
    if (fd < 0) {
        std::printf("\nError Can't open object file \"%s\"\n", path);
        link_problem(path, "can't open object file");
        return false;
    }
    linker.map_objects.push_back(MapObject{path, linker.image_size, 0});
    // The file is read into one buffer in large blocks (a read error ends
    // the data where it happened, as the end of the file would). The buffer
    // is kept for the next object, so it stays in the cache, and is never
    // filled with zeros first; reading costs less here than mapping each
    // file and taking the mapping down again.
    uint8_t*& data = linker.object_data;
    size_t& room = linker.object_data_room;
    size_t size = 0;
    for (;;) {
        if (size == room) {
            // In large blocks, which share the large pages of the stores.
            size_t more = room ? 2 * room : (128u << 10);
            bool fresh;
            uint8_t* grown = large_take(more, &fresh);
            if (size) std::memcpy(grown, data, size);
            large_give(data, room);
            data = grown;
            room = more;
        }
        ssize_t n = read(fd, data + size, room - size);
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    const uint8_t* bytes = data;
    close(fd);
    ObjCursor cursor{bytes, size, 0};
    bool ok = read_object(cursor, path, linker.image_size);
    linker.map_objects.back().size = linker.image_pos - linker.image_size;
    if (ok) linker.object_count += 1;
    return ok;
}
