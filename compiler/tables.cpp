// The compiler's name tables: the record tables of the table store (GOTOS,
// PROCS, CALLS, VARS, SEEKS; LABELS only counted), the type keywords, the
// parameters of the procedure being compiled and the variables' index.
#include <cstring>

#include "karvel.h"

namespace {

// Names come from buffers of NAME_BUFFER + 1 bytes, so they hold at most 32
// characters: a look-up may measure them while it hashes.
std::string_view name_view(const char* name) { return std::string_view(name, name_length(name, NAME_BUFFER)); }

// Table t over the table store, set up again when the stores or the counts
// were set outside alloc_stores (as tests do).
RecordTable& table_of(TableId table) {
    RecordTable& t = compiler.record_tables[table];
    if (t.handle != compiler.table_handle || t.count != compiler.table_count[table]) {
        record_table_init(t, compiler.table_handle, 2, table_info[table].first_page, RECORD_SIZE, RECORDS_PER_PAGE,
                          table_info[table].capacity);
        t.count = compiler.table_count[table];
    }
    return t;
}

// The first 16 bytes of a name shorter than that, as two words zero from
// its NUL on; false for a longer name. The name stands in a buffer of at
// least 16 bytes: reading them whole finds its end without a byte loop.
bool short_name_words(const char* name, uint64_t words[2]) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    std::memcpy(words, name, 16);
    for (int k = 0; k < 2; k++) {
        uint64_t zero_bytes = (words[k] - ONES) & ~words[k] & HIGH;  // the lowest set bit marks the first NUL exactly
        if (zero_bytes == 0) continue;
        int bytes = __builtin_ctzll(zero_bytes) / 8;
        words[k] &= bytes == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * bytes);
        if (k == 0) words[1] = 0;
        return true;
    }
#else
    (void)name;
    (void)words;
#endif
    return false;
}

// The name field of a record: the name's bytes up to its NUL (at most
// name_bytes of them) over the zeros of r. Every name handed to the tables
// stands in a buffer of at least name_bytes bytes (a statement head, an
// operand, or an operand behind its '&').
void put_name_field(uint8_t r[RECORD_SIZE], const char* name, int name_bytes) {
    uint64_t words[2];
    if (name_bytes >= 16 && short_name_words(name, words)) {
        std::memcpy(r, words, 16);
        return;
    }
    for (int n = 0; n < name_bytes && name[n] != 0; n++) r[n] = static_cast<uint8_t>(name[n]);
}

}  // namespace

bool names_equal(const char* a, const char* b) {
    for (int i = 0; i < NAME_BUFFER; i++) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}


void add_keyword(const char* name, uint32_t value, uint8_t flag) {
    if (compiler.keyword_count >= KEYWORD_ROOM) return;
    KeywordEntry& k = compiler.keyword_table[compiler.keyword_count];
    std::memset(k.name, 0, sizeof k.name);
    std::strncpy(k.name, name, sizeof k.name - 1);
    k.value = value;
    k.flag = flag;
    compiler.keyword_count++;
}

// The first type word of this name: the table holds a few entries.
bool find_keyword(const char* word) {
    for (uint16_t i = 0; i < compiler.keyword_count; i++)
        if (names_equal(compiler.keyword_table[i].name, word)) {
            compiler.found_index = i;
            return true;
        }
    return false;
}

void add_param(const char* name) {
    if (compiler.param_count >= PARAM_ROOM) return;  // reported by parse_params
    if (name_longer_than(name, VAR_NAME_BYTES - 1))
        report_error("parameter name '%s' longer than %d characters", name, VAR_NAME_BYTES - 1);
    ParamSlot& p = compiler.param_table[compiler.param_count];
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.name, name, name_length(name, VAR_NAME_BYTES));
    compiler.param_count++;
}

bool find_param(const char* name) {
    for (uint16_t i = 0; i < compiler.param_count; i++) {
        // A slot holds 26 bytes; compare within it (longer names were reported).
        const char* p = compiler.param_table[i].name;
        int k = 0;
        while (k < VAR_NAME_BYTES && p[k] != 0 && p[k] == name[k]) k++;
        if ((k == VAR_NAME_BYTES || p[k] == 0) && name[k] == 0) {
            compiler.found_index = i;
            return true;
        }
    }
    return false;
}

bool table_has_room(TableId table) {
    if (compiler.table_count[table] < table_info[table].capacity) return true;
    report_once(static_cast<OnceId>(static_cast<int>(ONCE_TABLE_FIRST) + static_cast<int>(table)), "too many %s (%u at most)",
                table_info[table].what, static_cast<unsigned>(table_info[table].capacity));
    return false;
}

void table_append(TableId table, const char* name, int name_bytes, uint32_t value, int value_at, uint16_t extra) {
    if (!table_has_room(table)) return;
    uint16_t& count = compiler.table_count[table];
    uint8_t r[RECORD_SIZE] = {};
    put_name_field(r, name, name_bytes);
    if (value_at == 30) {
        r[30] = static_cast<uint8_t>(value >> 8);
        r[31] = static_cast<uint8_t>(value);
    } else {
        store_be32(r + value_at, value);
        if (value_at == 26) {
            r[30] = static_cast<uint8_t>(extra >> 8);
            r[31] = static_cast<uint8_t>(extra);
        }
    }
    record_table_append(table_of(table), r);
    count++;
}

const uint8_t* table_record(TableId table, uint16_t i) { return record_table_at(table_of(table), i); }

void read_table_record(TableId table, uint16_t i, char name[NAME_BUFFER + 1], uint32_t* value) {
    const uint8_t* r = table_record(table, i);
    std::memset(name, 0, NAME_BUFFER + 1);
    if (table == TABLE_LABELS || table == TABLE_GOTOS) {
        std::memcpy(name, r, LABEL_NAME_BYTES);
        *value = static_cast<uint32_t>(r[30]) << 8 | r[31];
    } else {
        std::memcpy(name, r, SYMBOL_NAME_BYTES);
        // A VarSlot's name field is 26 bytes; a name that fits ends before byte 26.
        if (table == TABLE_VARS) name[VAR_NAME_BYTES] = name[VAR_NAME_BYTES + 1] = 0;
        *value = load_be32(r + (table == TABLE_VARS ? 26 : 28));
    }
}

void add_var(const char* name, uint32_t value, uint16_t type) {
    uint16_t index = compiler.table_count[TABLE_VARS];
    table_append(TABLE_VARS, name, VAR_NAME_BYTES, value, 26, type);
    if (compiler.table_count[TABLE_VARS] == index) return;  // table full (reported)
    if (!name_index_add(compiler.var_index, name_view(name), static_cast<uint32_t>(type) << 16 | index))
        report_warning_at(compiler.statement_start, "'%s' is declared again; every use refers to its first declaration", name);
}

void size_name_indexes(uint32_t source_bytes) {
    // About one name per 256 bytes of source: a large program's indexes
    // then seldom grow (each growth rehashes them into fresh memory), a
    // small one's stay small; either still grows past its estimate.
    auto estimate = [source_bytes](TableId table) {
        uint32_t names = source_bytes / 256;
        uint32_t capacity = table_info[table].capacity;
        return names < 256 ? 256 : names > capacity ? capacity : names;
    };
    name_index_init(compiler.var_index, estimate(TABLE_VARS));
    name_index_init(compiler.label_index, estimate(TABLE_LABELS));
}

bool find_var(const char* name, int skip) {
    const uint32_t* it = name_index_find(compiler.var_index, name + skip);
    if (!it) return false;
    compiler.found_index = static_cast<uint16_t>(*it & 0xFFFF);
    return true;
}

int32_t variable_type(const char* name) {
    if (find_param(name)) return 0;
    const uint32_t* it = name_index_find(compiler.var_index, name);
    if (!it) return -1;
    compiler.found_index = static_cast<uint16_t>(*it & 0xFFFF);
    return static_cast<int32_t>(*it >> 16);
}

uint32_t element_size(const char* name) {
    int32_t type = variable_type(name);
    if (type < 0 || type >= compiler.keyword_count) return 0;
    return compiler.keyword_table[type].value;
}

