// The seven name tables in the table store, shown through window 2.
#include <cstdio>
#include <cstring>

#include "asm_state.h"
#include "objfmt.h"

bool table_append(TableId t, const uint8_t* record) {
    const TableLayout& l = TABLES[t];
    uint32_t i = assembler.counts[t];
    if (i >= l.capacity) {
        if (!assembler.table_full[t]) {
            assembler.table_full[t] = true;
            char what[64];
            std::snprintf(what, sizeof what, "Too many %s", l.name);
            // The record's name leads every record layout.
            char name[WORD_MAX + 1];
            std::memcpy(name, record, WORD_MAX);
            name[t == T_EQUATES ? EQUATE_FIELD : (t == T_LABELS || t == T_GOTOS ? LABEL_FIELD : SYMBOL_FIELD)] = 0;
            asm_error(what, name);
        }
        return false;
    }
    RecordTable& table = assembler.tables[t];
    if (table.handle != assembler.table_handle || table.count != i) {
        // Stores allocated, or counts set, outside alloc_stores.
        record_table_init(table, assembler.table_handle, TABLE_WINDOW, l.first_page, l.record_size, l.per_page, l.capacity);
        table.count = i;
    }
    record_table_append(table, record);
    assembler.counts[t] = i + 1;
    return true;
}

void table_read(TableId t, uint32_t i, uint8_t* record) {
    const TableLayout& l = TABLES[t];
    RecordTable& table = assembler.tables[t];
    if (table.handle != assembler.table_handle || i >= table.count) {
        ems_map_read(TABLE_WINDOW, static_cast<uint16_t>(l.first_page + i / l.per_page), assembler.table_handle);
        std::memcpy(record, ems_window2 + (i % l.per_page) * l.record_size, l.record_size);
        return;
    }
    std::memcpy(record, record_table_at(table, i), l.record_size);
}

bool add_symbol(TableId t, const char* name, uint32_t value) {
    size_t length = std::strlen(name);
    if (length > SYMBOL_NAME_MAX) {
        asm_error("Name too long", name);
        return false;
    }
    uint8_t rec[32] = {};
    std::memcpy(rec, name, length);
    store_be32(rec + SYMBOL_FIELD, value);
    return table_append(t, rec);
}

void read_table_record(TableId t, uint32_t i, char name[WORD_MAX + 1], uint32_t* value) {
    uint8_t rec[32];
    table_read(t, i, rec);
    std::memset(name, 0, WORD_MAX + 1);
    std::memcpy(name, rec, SYMBOL_FIELD);
    *value = load_be32(rec + SYMBOL_FIELD);
}
