// The object file: kind, PROCS, CALLS, VARS (externs left out), SEEKS,
// FIXUPS (the string literals), then the code. It is put together in
// blocks of 8 KiB, each handed to stdio in one piece, with the fields laid
// out as objfmt.h describes them (stdio gathers them into its own buffer,
// so a small block that stays in the cache is enough).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "karvel.h"
#include "output_file.h"

namespace {

void put_bytes(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        if (compiler.object_block_used == OBJECT_BLOCK_SIZE) {
            std::fwrite(compiler.object_block, 1, OBJECT_BLOCK_SIZE, compiler.object_file);
            compiler.object_block_used = 0;
        }
        size_t k = n < OBJECT_BLOCK_SIZE - compiler.object_block_used ? n : OBJECT_BLOCK_SIZE - compiler.object_block_used;
        std::memcpy(compiler.object_block + compiler.object_block_used, bytes, k);
        compiler.object_block_used += k;
        bytes += k;
        n -= k;
    }
}

void put_u16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    put_bytes(b, 2);
}

void put_u32(uint32_t v) {
    uint8_t b[4];
    store_be32(b, v);
    put_bytes(b, 4);
}

// Bytes of a record's name field before its first NUL (field at most 28):
// eight at a time, within the record's 32 bytes.
size_t field_length(const uint8_t* r, size_t field) {
    constexpr uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    for (size_t at = 0; at < field; at += 8) {
        uint64_t w;
        std::memcpy(&w, r + at, 8);
        uint64_t zero_bytes = (w - ONES) & ~w & HIGH;  // the lowest set bit marks the first NUL exactly
        if (zero_bytes == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        size_t n = at + static_cast<size_t>(__builtin_ctzll(zero_bytes)) / 8;
#else
        size_t n = at + strnlen(reinterpret_cast<const char*>(r + at), 8);
#endif
        return n < field ? n : field;
    }
    return field;
}

// A link record from a table record: the name as read_table_record reads
// it (its field, up to a NUL) with its NUL, then the 32-bit value. The
// record's 32 bytes are copied whole and the NUL and value laid over them,
// so the block keeps room for a whole record and one more byte.
void put_link_record(TableId table, const uint8_t* r) {
    if (OBJECT_BLOCK_SIZE - compiler.object_block_used < RECORD_SIZE + 1) {
        std::fwrite(compiler.object_block, 1, compiler.object_block_used, compiler.object_file);
        compiler.object_block_used = 0;
    }
    size_t field = table == TABLE_VARS ? VAR_NAME_BYTES : SYMBOL_NAME_BYTES;
    uint8_t* out = compiler.object_block + compiler.object_block_used;
    size_t n = field_length(r, field);
    std::memcpy(out, r, RECORD_SIZE);
    out[n] = 0;
    std::memcpy(out + n + 1, r + (table == TABLE_VARS ? 26 : 28), 4);
    compiler.object_block_used += n + 5;
}

bool exported(const uint8_t* var_record) { return load_be32(var_record + 26) != EXTERN_VALUE; }

// Calls f with each record of a table in order. The records of one page lie
// side by side, so each page is looked up once.
template <typename F>
void each_record(TableId table, F f) {
    for (uint32_t i = 0; i < compiler.table_count[table];) {
        const uint8_t* r = table_record(table, static_cast<uint16_t>(i));
        uint32_t in_page = RECORDS_PER_PAGE - i % RECORDS_PER_PAGE;
        uint32_t n = compiler.table_count[table] - i < in_page ? compiler.table_count[table] - i : in_page;
        for (uint32_t k = 0; k < n; k++) f(r + k * RECORD_SIZE);
        i += n;
    }
}

void put_table(TableId table) {
    put_u16(compiler.table_count[table]);
    each_record(table, [table](const uint8_t* r) { put_link_record(table, r); });
}

}  // namespace

uint16_t count_exported_vars() {
    uint16_t n = 0;
    each_record(TABLE_VARS, [&n](const uint8_t* r) { n += exported(r); });
    return n;
}

int write_object(const char* path) {
    FILE* f = output_open(path);
    if (!f) {
        output_abandon();
        return 1;
    }
    compiler.object_file = f;
    compiler.object_block_used = 0;
    put_bytes(&compiler.object_kind, 1);
    put_table(TABLE_PROCS);
    put_table(TABLE_CALLS);
    put_u16(count_exported_vars());
    each_record(TABLE_VARS, [](const uint8_t* r) {
        if (exported(r)) put_link_record(TABLE_VARS, r);
    });
    put_table(TABLE_SEEKS);
    put_u16(compiler.string_count);
    for (uint16_t i = 0; i < compiler.string_count; i++) {
        put_u32(compiler.string_table[i].pair_pos);
        put_u32(compiler.string_table[i].target);
    }
    compiler.code_size = compiler.code_pos;
    compiler.code_fast_room = 0;  // window 1 now shows code pages for reading only
    put_u32(compiler.code_size);
    std::fwrite(compiler.object_block, 1, compiler.object_block_used, f);
    // The code goes out four pages at a time straight from the frame to the
    // file's descriptor, once the stream has passed on what it holds: page
    // k shown in window k % 4, the four windows side by side (the stream
    // would copy every page into its own buffer first, and a write per page
    // costs more than the copy saves). Window 1 moves first in each round:
    // it may hold the last code page, written but not yet stored, which
    // must be stored before another window shows it.
    bool written = std::fflush(f) == 0;
    compiler.source_page_length = 0;  // window 0 shows code pages from here on
    for (uint32_t pos = 0; written && pos < compiler.code_size; pos += 4 * EMS_PAGE_SIZE) {
        uint32_t chunk = compiler.code_size - pos < 4 * EMS_PAGE_SIZE ? compiler.code_size - pos : 4 * EMS_PAGE_SIZE;
        uint16_t first = static_cast<uint16_t>(pos >> 14);
        ems_map_read(1, static_cast<uint16_t>(first + 1), compiler.code_handle);
        for (uint16_t w = 0; w < 4; w++)
            if (w != 1 && static_cast<uint32_t>(w) * EMS_PAGE_SIZE < chunk) ems_map_read(w, static_cast<uint16_t>(first + w), compiler.code_handle);
        written = write_all(fileno(f), ems_frame(), chunk);
    }
    // The listing, when there is one, goes in place with the object.
    if (!written || !output_close(f)) {
        output_abandon();
        return 2;
    }
    return output_commit() ? 0 : 2;
}
