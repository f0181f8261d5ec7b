// The statement scanner: source characters, comments, statement heads,
// keywords and declarations, and the name tables that declarations fill.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

enum StatementKind { KIND_NONE, KIND_GOTO, KIND_DECLARATION, KIND_DIALECT };

bool is_head_terminator(uint8_t c) { return c != 0 && std::strchr("(=-+/*<>:;[]", c) != nullptr; }

// One step of the slash counter shared by skip_to_char and scan_parens: two
// slashes start a line comment, a slash and a star a block comment.
void comment_step(uint8_t c, int* slashes) {
    if (c == '/') {
        if (++*slashes == 2) {
            skip_line_comment();
            *slashes = 0;
        }
    } else if (c == '*' && *slashes == 1) {
        skip_block_comment();
        *slashes = 0;
    } else {
        *slashes = 0;
    }
}

// Skips characters of value 32 or below and leaves the first other one
// unread; false when the source ended.
bool skip_blanks() {
    for (;;) {
        uint8_t c = next_char();
        if (end_of_source) return false;
        if (c > 32) {
            unread_char();
            return true;
        }
    }
}

// The next character above 32, without reading past it.
uint8_t peek_nonblank() {
    uint32_t pos = source_pos;
    bool presented = cr_presented;
    uint8_t c;
    do c = next_char();
    while (!end_of_source && c <= 32);
    source_pos = pos;
    cr_presented = presented;
    end_of_source = false;
    return c;
}

// A statement of another C dialect: its first word, and the character that
// ended it (a blank, "(" or "{"), as it stands at the head of a statement.
Dialect dialect_head(const char* word, uint8_t ended_by) {
    bool blank = ended_by <= 32;
    uint8_t next = blank ? peek_nonblank() : ended_by;
    if (std::strcmp(word, "while") == 0 || std::strcmp(word, "for") == 0 || std::strcmp(word, "switch") == 0) {
        if (next != '(') return DIALECT_NONE;
        return word[0] == 'w' ? DIALECT_WHILE : word[0] == 'f' ? DIALECT_FOR : DIALECT_SWITCH;
    }
    if (std::strcmp(word, "do") == 0) return next == '{' ? DIALECT_DO : DIALECT_NONE;
    // "else" before a statement of its own, but not as a name ("else = 1;").
    if (std::strcmp(word, "else") == 0) {
        bool statement_behind = blank && next != 0 && !is_head_terminator(next);
        return next == '{' || statement_behind ? DIALECT_ELSE : DIALECT_NONE;
    }
    if (std::strcmp(word, "return") == 0) return next == ';' || next == 0 ? DIALECT_NONE : DIALECT_RETURN;
    return DIALECT_NONE;
}

std::string_view name_view(const char* name) { return std::string_view(name, strnlen(name, NAME_BUFFER)); }

uint8_t* record_bytes(TableId table, uint16_t i) {
    ems_map(2, static_cast<uint16_t>(table_info[table].first_page + i / RECORDS_PER_PAGE), table_handle);
    return table_window + (i % RECORDS_PER_PAGE) * RECORD_SIZE;
}

void compile_declaration(int i, uint32_t type_size, uint8_t extern_flag) {
    int64_t count = 1;
    if (statement_token[i] == '[') {
        char text[NAME_BUFFER + 1];
        int n = 0;
        bool ended = false;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (end_of_source) {
                report_end_of_source("inside an array size");
                ended = true;
                break;
            }
            if (c == ']') break;
            text[n++] = static_cast<char>(c);
        }
        text[n] = 0;
        count = parse_decimal(text, 0);
        if (!ended) check_array_size(text, count);
        while (!ended) {
            uint8_t c = next_char();
            if (end_of_source) {
                report_end_of_source("before ';'");
                break;
            }
            if (c == ';') break;
        }
    }
    uint8_t terminator = static_cast<uint8_t>(statement_token[i]);
    statement_token[i] = 0;
    const char* name = statement_token;
    if (std::strlen(name) > VAR_NAME_BYTES - 1)
        report_error("variable name '%s' longer than %d characters", name, VAR_NAME_BYTES - 1);
    check_declared_name(name);
    if (terminator == '=') check_initialiser(name);
    if (extern_flag == 1) {
        add_var(name, EXTERN_VALUE, current_type);
        return;
    }
    add_var(name, code_pos, current_type);
    // The byte count was a 16-bit number: larger storage would silently wrap.
    int64_t bytes = count * static_cast<int64_t>(type_size);
    if (count < 0 || bytes > 0xFFFF) {
        report_error("storage of '%s' out of range: %lld bytes (0 to 65535)", name, static_cast<long long>(bytes));
        return;
    }
    emit_zero_bytes(static_cast<uint32_t>(bytes));
}

}  // namespace

// ---- Source reading ----------------------------------------------------------

namespace {

uint8_t stored_byte(uint32_t pos) {
    ems_map(0, static_cast<uint16_t>(pos >> 14), source_handle);
    return source_window[pos & 0x3FFF];
}

// A line feed with no carriage return before it is read as CR LF, so both
// line-end forms scan alike while the store holds the file's own bytes.
bool lone_line_feed(uint32_t pos) {
    return pos < source_size && stored_byte(pos) == 10 && (pos == 0 || stored_byte(pos - 1) != 13);
}

}  // namespace

uint8_t next_char() {
    end_of_source = false;
    uint32_t pos = source_pos;
    if (pos >= source_size) {
        source_pos++;
        end_of_source = true;  // nothing beyond the source is read
        return 0;
    }
    uint8_t c = stored_byte(pos);
    if (c == 10 && !cr_presented && lone_line_feed(pos)) {
        cr_presented = true;  // the line feed itself follows with the next read
        return 13;
    }
    cr_presented = false;
    source_pos++;
    return c;
}

// A character given back has not been passed: a look-ahead that met the end
// of the source must not make the caller think the source ended inside it.
void unread_char() {
    end_of_source = false;
    if (cr_presented) {
        cr_presented = false;
        return;
    }
    source_pos--;
    cr_presented = lone_line_feed(source_pos);  // its CR was read before it
}

void set_source_pos(uint32_t pos) {
    source_pos = pos;
    cr_presented = false;
}

void skip_line_comment() {
    for (;;) {
        uint8_t c = next_char();
        if (end_of_source || c == 10) return;
    }
}

void skip_block_comment() {
    uint8_t prev = 0;  // the star of the opening "/*" does not count
    for (;;) {
        uint8_t c = next_char();
        if (c == '/' && prev == '*') return;
        if (end_of_source) {
            // An unclosed comment would silently drop the rest of the program.
            report_end_of_source("inside a comment");
            return;
        }
        prev = c;
    }
}

bool skip_to_char(uint8_t c) {
    int slashes = 0;
    for (;;) {
        uint8_t d = next_char();
        if (end_of_source) {
            char where[16];
            std::snprintf(where, sizeof where, "before '%c'", c);
            report_end_of_source(where);
            return false;
        }
        if (d == c) return true;
        comment_step(d, &slashes);
    }
}

// ---- Names -------------------------------------------------------------------

bool names_equal(const char* a, const char* b) {
    for (int i = 0; i < NAME_BUFFER; i++) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

void add_keyword(const char* name, uint32_t value, uint8_t flag) {
    if (keyword_count >= KEYWORD_ROOM) return;
    KeywordEntry& k = keyword_table[keyword_count];
    std::memset(k.name, 0, sizeof k.name);
    std::strncpy(k.name, name, sizeof k.name - 1);
    k.value = value;
    k.flag = flag;
    keyword_count++;
}

bool find_keyword(const char* word) {
    for (uint16_t i = 0; i < keyword_count; i++) {
        if (names_equal(keyword_table[i].name, word)) {
            found_index = i;
            return true;
        }
    }
    return false;
}

void add_param(const char* name) {
    if (param_count >= PARAM_ROOM) return;  // reported by parse_params
    if (std::strlen(name) > VAR_NAME_BYTES - 1)
        report_error("parameter name '%s' longer than %d characters", name, VAR_NAME_BYTES - 1);
    ParamSlot& p = param_table[param_count];
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.name, name, strnlen(name, VAR_NAME_BYTES));
    param_count++;
}

bool find_param(const char* name) {
    for (uint16_t i = 0; i < param_count; i++) {
        // A slot holds 26 bytes; compare within it (longer names were reported).
        const ParamSlot& p = param_table[i];
        size_t len = strnlen(p.name, VAR_NAME_BYTES);
        if (std::strncmp(p.name, name, len) == 0 && name[len] == 0) {
            found_index = i;
            return true;
        }
    }
    return false;
}

void table_append(TableId table, const char* name, int name_bytes, uint32_t value, int value_at, uint16_t extra) {
    uint16_t& count = table_count[table];
    if (count >= table_info[table].capacity) {
        report_once(static_cast<OnceId>(static_cast<int>(ONCE_TABLE_FIRST) + static_cast<int>(table)), "too many %s (%u at most)", table_info[table].what,
                    static_cast<unsigned>(table_info[table].capacity));
        return;
    }
    uint8_t* r = record_bytes(table, count);
    std::memset(r, 0, RECORD_SIZE);
    std::memcpy(r, name, strnlen(name, name_bytes));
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
    count++;
}

void read_table_record(TableId table, uint16_t i, char name[NAME_BUFFER + 1], uint32_t* value) {
    const uint8_t* r = record_bytes(table, i);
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
    uint16_t index = var_count;
    table_append(TABLE_VARS, name, VAR_NAME_BYTES, value, 26, type);
    if (var_count == index) return;  // table full (reported)
    if (!var_index.try_emplace(std::string(name_view(name)), static_cast<uint32_t>(type) << 16 | index).second)
        report_warning_at(statement_start, "'%s' is declared again; every use refers to its first declaration", name);
}

bool find_var(const char* name, int skip) {
    auto it = var_index.find(name_view(name + skip));
    if (it == var_index.end()) return false;
    found_index = static_cast<uint16_t>(it->second & 0xFFFF);
    return true;
}

int32_t variable_type(const char* name) {
    if (find_param(name)) return 0;
    auto it = var_index.find(name_view(name));
    if (it == var_index.end()) return -1;
    found_index = static_cast<uint16_t>(it->second & 0xFFFF);
    return static_cast<int32_t>(it->second >> 16);
}

uint32_t element_size(const char* name) {
    int32_t type = variable_type(name);
    if (type < 0 || type >= keyword_count) return 0;
    return keyword_table[type].value;
}

// ---- Statement structure -------------------------------------------------------

ParenResult scan_parens() {
    has_params = false;
    int depth = 1;
    while (depth > 0) {
        uint8_t c = next_char();
        if (end_of_source) {
            report_end_of_source("before ')'");
            return PARENS_ENDED;
        }
        if (c == '(')
            depth++;
        else if (c == ')')
            depth--;
        else if (c > 32)
            has_params = true;
    }
    int slashes = 0;
    for (;;) {
        uint8_t c = next_char();
        if (end_of_source) {
            report_end_of_source("before ';' or '{'");
            return PARENS_ENDED;
        }
        if (c == ';') return PARENS_CALL;
        if (c == '{') return PARENS_DEFINITION;
        comment_step(c, &slashes);
    }
}

void parse_params() {
    param_count = 0;
    bool too_many = false;
    for (;;) {
        if (!skip_blanks()) break;
        char type_word[NAME_BUFFER + 1];
        int n = 0;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (end_of_source) break;
            if (c <= 32 || c == ')') break;
            type_word[n++] = static_cast<char>(c);
        }
        if (end_of_source) break;
        type_word[n] = 0;
        if (!find_keyword(type_word)) {
            // After a comma the parameters read so far would go unsaved and
            // read as garbage: a missing type word there is an error.
            if (param_count > 0)
                report_error("unknown parameter type '%s'", type_word);
            else if (std::strcmp(type_word, "void") != 0)
                report_warning_at(statement_start, "'%s' is not a type word, so the list ends there: no parameters", type_word);
            skip_to_char('{');
            saved_param_count = 0;
            return;
        }
        if (!skip_blanks()) break;
        char name[NAME_BUFFER + 1];
        n = 0;
        uint8_t ending = 0;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (end_of_source) break;
            if (c <= 32 || c == ')' || c == ',') {
                ending = c;
                break;
            }
            name[n++] = static_cast<char>(c);
        }
        if (end_of_source) break;
        name[n] = 0;
        if (param_count >= PARAM_ROOM) {
            if (!too_many) report_error("more than %d parameters", PARAM_ROOM);
            too_many = true;
        } else {
            add_param(name);
        }
        saved_param_count++;
        if (ending <= 32 && ending != 0) {
            if (!skip_blanks()) break;
            if (next_char() == ',')
                report_warning_at(statement_start, "a blank before ',' ends the parameter list after '%s'", name);
            unread_char();
        }
        if (ending != ',') {
            skip_to_char('{');
            return;
        }
    }
    report_end_of_source("inside a parameter list");
}

void compile_pass() {
    end_of_source = false;
    block_depth = 0;
    uint32_t lines = 0;
    int slashes = 0;
    add_keyword("extern", 0, 1);
    add_keyword("u8", 1, 0);
    add_keyword("u16", 2, 0);
    add_keyword("u32", 4, 0);
    string_count = 0;

    for (;;) {
        uint8_t c = next_char();
        if (end_of_source) break;
        if (c == 10) lines++;
        if (c <= 32) continue;  // white space keeps the slash counter
        if (c == '/') {
            if (++slashes == 2) {
                skip_line_comment();
                slashes = 0;
            }
            continue;
        }
        if (c == '*' && slashes == 1) {
            skip_block_comment();
            slashes = 0;
            continue;
        }
        slashes = 0;
        unread_char();
        uint32_t start = source_pos;
        statement_start = start;

        // The word "void" and the character behind it are dropped.
        char word[81];
        int n = 0;
        for (;;) {
            uint8_t d = next_char();
            if (end_of_source || d <= 32 || n == 80) break;
            word[n++] = static_cast<char>(d);
        }
        if (n == 4 && std::memcmp(word, "void", 4) == 0) continue;
        set_source_pos(start);

        statement_quiet = rest_quiet;
        rest_quiet = false;
        do_tail = do_block_closed;
        do_block_closed = false;

        // The statement head, up to its terminator; spaces separate words.
        StatementKind kind = KIND_NONE;
        uint8_t extern_flag = 0;
        uint32_t type_size = 0;
        int i = 0;
        bool first_word = true;  // no space dropped yet
        Dialect dialect = DIALECT_NONE;
        std::memset(statement_token, 0, sizeof statement_token);
        while (i < NAME_BUFFER) {
            uint8_t d = next_char();
            statement_token[i] = static_cast<char>(d);
            if (end_of_source) break;
            if (kind == KIND_NONE && first_word && i >= 2 && i <= 6 && (d <= 32 || d == '(' || d == '{')) {
                statement_token[i] = 0;
                dialect = dialect_head(statement_token, d);
                statement_token[i] = static_cast<char>(d);
                if (dialect != DIALECT_NONE) {
                    kind = KIND_DIALECT;
                    break;
                }
            }
            if (d == ' ') {
                first_word = false;
                if (i == 4 && std::memcmp(statement_token, "goto", 4) == 0) {
                    kind = KIND_GOTO;
                    i = 0;
                } else {
                    statement_token[i] = 0;
                    if (find_keyword(statement_token)) {
                        kind = KIND_DECLARATION;
                        i = 0;
                        type_size = keyword_table[found_index].value;
                        current_type = found_index;
                        if (keyword_table[found_index].flag != 0) extern_flag = keyword_table[found_index].flag;
                    }
                }
                continue;
            }
            if (is_head_terminator(d)) break;
            i++;
        }

        if (kind == KIND_DIALECT) {
            compile_dialect(dialect, static_cast<uint8_t>(statement_token[i]));
            continue;
        }
        if (statement_token[0] == '}' && kind == KIND_NONE) {
            // Only the brace counts; scanning goes on right behind it.
            set_source_pos(start + 1);
            close_block();
            continue;
        }
        if (i == NAME_BUFFER) {
            // No terminator within 32 characters: the name has no room for its NUL.
            report_error("statement of %d characters without a terminator", NAME_BUFFER);
            continue;
        }
        if (kind == KIND_GOTO) {
            statement_token[i] = 0;
            emit_goto(statement_token);
            continue;
        }
        if (kind == KIND_DECLARATION) {
            compile_declaration(i, type_size, extern_flag);
            continue;
        }
        uint8_t op = static_cast<uint8_t>(statement_token[i]);
        statement_token[i] = 0;
        compile_statement(op);
    }
    // A procedure without its closing brace would run off its end.
    if (block_depth != 0) report_end_of_source("inside a block");
    line_count = lines;
}
