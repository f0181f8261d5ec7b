// Source scanning: bytes out of the source store, statement and operand
// words, equate substitution, numbers, and the code pass's statement loop.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "asm_state.h"
#include "diagnostics.h"

namespace {

uint8_t source_byte(uint32_t pos) {
    ems_map_read(SOURCE_WINDOW, static_cast<uint16_t>(pos >> 14), as.source_handle);
    return ems_window0[pos & 0x3FFF];
}

bool is_blank(uint8_t c) { return c <= 0x20; }
bool is_operand_delimiter(uint8_t c) { return is_blank(c) || c == ',' || c == '(' || c == ')'; }

// Reads a word up to a delimiter (consumed, not stored) or 32 bytes; tells
// whether it ended the line.
template <bool (*is_delimiter)(uint8_t)>
bool read_word(char* word) {
    int n = take_word_bytes(word, 0, [](uint8_t c) { return !is_delimiter(c); });
    bool line_end = false;
    while (n < WORD_MAX) {
        uint8_t c = next_char();
        if (is_delimiter(c)) {
            line_end = c == CR || as.end_of_source;
            break;
        }
        word[n++] = static_cast<char>(c);
        if (as.end_of_source) {
            line_end = true;
            break;
        }
    }
    word[n] = 0;
    return line_end;
}

// Operand words end at a blank, ",", "(" or ")".
bool read_operand_word(char* word) { return read_word<is_operand_delimiter>(word); }

bool starts_register(const char* word) {
    return word[0] == '$' || (word[0] >= '0' && word[0] <= '9');
}

// The value word after an XPROC or XVAR name, from the same line only.
bool read_value_word(char* word) {
    if (as.line_ended) return false;
    for (;;) {
        if (at_source_end()) return false;
        uint8_t c = next_char();
        if (c == CR) {
            as.line_ended = true;
            return false;
        }
        if (c == ';') {
            step_back();
            as.line_ended = true;
            return false;
        }
        if (is_blank(c)) {
            if (as.end_of_source) return false;
            continue;
        }
        step_back();
        break;
    }
    as.line_ended = read_operand_word(word);
    return true;
}

// The common case of a syntax error: the statement's line lies in the shown
// page and holds no NUL, so both lines are copied straight out of it.
bool syntax_error_in_page(uint32_t statement_start) {
    uint32_t page_end = (statement_start | 0x3FFF) + 1;
    if (page_end > as.source_size) page_end = as.source_size;
    if (statement_start >= page_end || ems_mapped_handle[SOURCE_WINDOW] != as.source_handle ||
        ems_mapped_page[SOURCE_WINDOW] != (statement_start >> 14))
        return false;
    const uint8_t* first = ems_window0 + (statement_start & 0x3FFF);
    size_t avail = page_end - statement_start;
    // Up to the line end, a NUL or 400 bytes, within the page.
    size_t scan = avail < 401 ? avail : 401;
    size_t n = 0;
    while (n < scan && first[n] != CR && first[n] != LF && first[n] != 0) n++;
    const uint8_t* stop = n < avail ? first + n : nullptr;
    // Without a line end in the page the line may go on in the next one
    // (the end of the source ends it too). A lone LF first, or one after a
    // CR before the statement, is left to the byte loop, as is a NUL (kept
    // on the console, dropped from stderr).
    if (n > 400 || (stop && *stop == 0) || (!stop && page_end != as.source_size) || (n == 0 && stop && *stop == LF))
        return false;
    char console[480];
    char* p = console;
    if (!as.console_at_line_start) *p++ = '\n';
    std::memcpy(p, "Syntax Error (Line ", 19);
    p = std::to_chars(p + 19, p + 35, as.line_counter).ptr;
    std::memcpy(p, "): '", 4);
    std::memcpy(p + 4, first, n);
    p += 4 + n;
    *p++ = '\'';
    *p++ = '\n';
    con_write(console, static_cast<size_t>(p - console));
    as.error_count++;
    char shown[440];
    std::memcpy(shown, "syntax error '", 14);
    std::memcpy(shown + 14, first, n);
    shown[14 + n] = '\'';
    shown[15 + n] = 0;
    diag_text(as.source_name, file_line(statement_start), DIAG_ERROR, shown);
    // The code pass goes on at the line's end, as from the byte loop below.
    set_source_pos(statement_start + static_cast<uint32_t>(n));
    if (!stop)
        as.end_of_source = true;
    else
        as.end_of_source = *stop == CR && as.source_pos + 1 >= as.source_size;
    return true;
}

void report_syntax_error(uint32_t statement_start) {
    // Both lines are put together by hand: a source of nothing but bad
    // statements prints one pair per line.
    if (syntax_error_in_page(statement_start)) return;
    static std::string shown;
    static std::string console;
    console.clear();
    if (!as.console_at_line_start) console += '\n';
    char number[16];
    char* end = std::to_chars(number, number + sizeof number, as.line_counter).ptr;
    console += "Syntax Error (Line ";
    console.append(number, static_cast<size_t>(end - number));
    console += "): '";
    shown.assign("syntax error '");
    set_source_pos(statement_start);
    while (!at_source_end()) {
        uint8_t c = next_char();
        if (c == CR) {
            step_back();  // the code pass goes on at the line's end
            break;
        }
        console += static_cast<char>(c);
        if (c != 0) shown += static_cast<char>(c);  // a NUL would end the stderr text
        if (as.end_of_source) break;
    }
    console += "'\n";
    con_write(console.data(), console.size());
    as.error_count++;
    shown += "'";
    diag_text(as.source_name, file_line(statement_start), DIAG_ERROR, shown.c_str());
}

}  // namespace

uint8_t next_char_slow() {
    if (as.source_pos >= as.source_size) {
        as.end_of_source = true;
        return CR;  // past the end reads as a line end
    }
    uint8_t c = source_byte(as.source_pos);
    if (c == LF && !as.cr_presented && (as.source_pos == 0 || source_byte(as.source_pos - 1) != CR)) {
        // A lone LF reads exactly as CR LF would.
        as.cr_presented = true;
        as.end_of_source = false;
        return CR;
    }
    as.cr_presented = false;
    as.source_pos++;
    as.end_of_source = as.source_pos >= as.source_size;
    return c;
}

void step_back() {
    if (as.cr_presented)
        as.cr_presented = false;
    else if (as.source_pos > 0)
        as.source_pos--;
}

void set_source_pos(uint32_t pos) {
    as.source_pos = pos;
    as.cr_presented = false;
}


void skip_comment() {
    // Straight over the bytes of the shown page up to a line end: each
    // would read as itself. The last byte of the source is left to the loop
    // below, which notes the end.
    uint32_t pos = as.source_pos;
    if (!as.cr_presented && pos < as.source_size && ems_mapped_handle[SOURCE_WINDOW] == as.source_handle &&
        ems_mapped_page[SOURCE_WINDOW] == (pos >> 14)) {
        uint32_t stop = (pos | 0x3FFF) + 1 < as.source_size - 1 ? (pos | 0x3FFF) + 1 : as.source_size - 1;
        while (pos < stop && ems_window0[pos & 0x3FFF] != CR && ems_window0[pos & 0x3FFF] != LF) pos++;
        as.source_pos = pos;
    }
    for (;;) {
        if (at_source_end()) return;
        uint8_t c = next_char();
        if (c == CR) break;
        if (as.end_of_source) return;
    }
    if (!at_source_end()) next_char();
}

uint32_t parse_number(const char* word) {
    size_t len = std::strlen(word);
    const char* digits = word;
    size_t n = len;
    uint32_t base = 10;
    if (len >= 1 && word[0] == '$') {
        base = 16;
        digits = word + 1;
        n = len - 1;
    } else if (len >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        digits = word + 2;
        n = len - 2;
    } else if (len >= 1 && (word[len - 1] == 'h' || word[len - 1] == 'H')) {
        base = 16;
        n = len - 1;
    }
    uint32_t value = 0, weight = 1;
    for (size_t i = n; i-- > 0;) {
        uint8_t c = static_cast<uint8_t>(digits[i]);
        uint32_t d;
        if (base == 16) {
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c < 'a')
                d = static_cast<uint32_t>(c) - 55;
            else
                d = static_cast<uint32_t>(c) - 87;
        } else {
            d = static_cast<uint32_t>(c) - 48;
        }
        value += d * weight;
        weight *= base;
    }
    return value;
}

uint32_t file_line(uint32_t pos) {
    // Built on the first problem of a run only: clean runs never pay for it.
    if (!ix.line_feeds_known) {
        ix.line_feeds.clear();
        for (uint32_t page = 0; page * EMS_PAGE_SIZE < as.source_size; page++) {
            ems_map_read(SOURCE_WINDOW, static_cast<uint16_t>(page), as.source_handle);
            uint32_t base = page * EMS_PAGE_SIZE;
            uint32_t n = as.source_size - base < EMS_PAGE_SIZE ? as.source_size - base : EMS_PAGE_SIZE;
            const uint8_t* start = ems_window0;
            for (const uint8_t* p = start; (p = static_cast<const uint8_t*>(std::memchr(p, LF, n - (p - start))));)
                ix.line_feeds.push_back(base + static_cast<uint32_t>(p++ - start));
        }
        ix.line_feeds_known = true;
    }
    // Problems mostly come in source order: go on from the last answer.
    static size_t last = 0;
    const std::vector<uint32_t>& lf = ix.line_feeds;
    if (last > lf.size() || (last > 0 && lf[last - 1] >= pos)) {
        last = static_cast<size_t>(std::lower_bound(lf.begin(), lf.end(), pos) - lf.begin());
    } else {
        size_t steps = 0;
        while (last < lf.size() && lf[last] < pos && ++steps < 64) last++;
        if (last < lf.size() && lf[last] < pos)
            last = static_cast<size_t>(std::lower_bound(lf.begin() + static_cast<std::ptrdiff_t>(last), lf.end(), pos) - lf.begin());
    }
    return static_cast<uint32_t>(last) + 1;
}

bool substitute_equates(char* word) {
    const uint32_t* first = name_index_find(ix.equates, static_cast<const char*>(word));
    if (!first) return true;
    uint32_t n = *first;
    // Each name's end of chain is worked out once (until the next equate is
    // added), so long chains and loops cost nothing on later uses.
    if (ix.chain_stamp[n] != ix.generation) {
        static std::vector<uint32_t> path;
        path.clear();
        ix.walk++;
        int32_t end;
        for (uint32_t current = n;;) {
            if (ix.chain_stamp[current] == ix.generation) {
                end = ix.chain_end[current];
                break;
            }
            if (ix.visit_stamp[current] == ix.walk) {  // back at a name already replaced
                end = -1;
                break;
            }
            ix.visit_stamp[current] = ix.walk;
            path.push_back(current);
            const uint32_t* next = name_index_find(ix.equates, static_cast<const char*>(ix.equate_text[current].data()));
            if (!next) {
                end = static_cast<int32_t>(current);
                break;
            }
            current = *next;
        }
        for (uint32_t name : path) {
            ix.chain_stamp[name] = ix.generation;
            ix.chain_end[name] = end;
        }
    }
    int32_t end = ix.chain_end[n];
    if (end < 0) {
        if (!ix.loop_reported[n]) {
            ix.loop_reported[n] = 1;
            asm_error("Equate loop", word);
        }
        return false;
    }
    const char* text = ix.equate_text[static_cast<uint32_t>(end)].data();
    std::memcpy(word, text, std::strlen(text) + 1);
    return true;
}

void read_statement_word() {
    char* word = as.statement_word;
    uint32_t statement_start = as.source_pos;
    as.statement_pos = statement_start;
    bool line_end = read_word<is_blank>(word);
    substitute_equates(word);

    size_t len = std::strlen(word);
    if (len > 0 && word[len - 1] == ':') {
        char name[WORD_MAX + 1];
        std::memcpy(name, word, len - 1);
        name[len - 1] = 0;
        define_label(name);
        return;
    }

    int index = find_instruction(word);
    if (index < 0) {
        report_syntax_error(statement_start);
        return;
    }

    // A fresh statement: positions it does not supply read as 0.
    as.entry = &as.instruction_table[index];
    std::memset(as.operand_value, 0, sizeof as.operand_value);
    std::memset(as.operand_is_string, 0, sizeof as.operand_is_string);
    for (int k = 0; k < 4; k++) as.operand_text[k][0] = as.operand_word[k][0] = 0;  // read as strings only
    std::memset(as.operand_is_number, 0, sizeof as.operand_is_number);
    as.operand_count = 0;
    as.move_register_pos = 0;
    as.move_names = 0;
    as.move_registers = 0;
    as.line_ended = line_end;

    if (as.entry->cls != 0 && !line_end) {
        for (int k = 0; k < 4; k++) {
            as.operand_index = static_cast<uint8_t>(k);
            uint32_t v = read_operand();
            if (as.operand_status == OPERAND_NONE) break;
            as.operand_value[k] = v;
            as.operand_count++;
            if (as.operand_status == OPERAND_LAST) break;
        }
    }
    encode_statement();
}

uint32_t read_operand() {
    int k = as.operand_index;
    as.operand_status = OPERAND_NONE;
    for (;;) {
        if (at_source_end()) return 0;
        uint8_t c = next_char();
        if (c == CR) return 0;  // the LF is left to the code pass
        if (c == ';') {
            step_back();
            return 0;
        }
        if (is_blank(c) || c == ')') {
            if (as.end_of_source) return 0;
            continue;
        }
        step_back();
        break;
    }
    as.operand_text[k][0] = 0;

    // Quoted string: up to 256 bytes, line ends included, no escapes.
    {
        uint8_t first = next_char();
        if (first == '"') {
            int n = 0;
            while (n < STRING_MAX) {
                if (as.end_of_source || at_source_end()) break;
                uint8_t c = next_char();
                if (c == '"') break;
                as.operand_text[k][n++] = static_cast<char>(c);
            }
            as.operand_text[k][n] = 0;
            as.operand_is_string[k] = true;
            as.operand_status = OPERAND_LAST;
            return 1;
        }
        step_back();
    }

    char word[WORD_MAX + 1];
    as.line_ended = read_operand_word(word);
    // A word left by an equate loop has its error; it draws no warning.
    bool replaced = substitute_equates(word);
    OperandStatus by_line = as.line_ended ? OPERAND_LAST : OPERAND_MORE;
    uint8_t cls = as.entry->cls;

    switch (cls) {
    case 33:  // PROC
    case 34:  // CALL
        if (word[0] == 0)
            asm_error("Missing name", as.statement_word);
        else if (cls == 33)
            add_proc(word, next_word_pos());
        else
            add_call(word);
        as.operand_status = OPERAND_LAST;
        return 1;
    case 40:  // XPROC
    case 41: {  // XVAR
        char value_word[WORD_MAX + 1];
        if (word[0] == 0) {
            asm_error("Missing name", as.statement_word);
        } else if (!read_value_word(value_word)) {
            asm_error("Missing value", word);
        } else {
            warn_if_not_number(value_word, 32);
            uint32_t value = parse_number(value_word);
            if (cls == 40)
                add_proc(word, value);
            else
                add_var(word, value);
        }
        as.operand_status = OPERAND_LAST;
        return 1;
    }
    case 38:  // MOVE, MOVEA
        if (starts_register(word)) {
            as.move_register_pos = static_cast<uint16_t>(k);
            as.move_registers++;
            as.operand_status = by_line;
            std::memcpy(as.operand_word[k], word, sizeof word);
            as.operand_is_number[k] = replaced;
            return parse_number(word);
        }
        if (word[0] == 0) {  // an empty operand names nothing
            as.operand_status = by_line;
            return 0;
        }
        if (as.move_names++ == 0)
            add_seek(word);
        else
            asm_error("Two variable names", word);
        as.operand_status = by_line;
        return 1;
    default:
        break;
    }
    if ((cls == 2 && k == 2) || ((cls == 5 || cls == 6) && k == 1)) {
        add_goto(word);
        as.operand_status = OPERAND_LAST;
        return 1;
    }
    as.operand_status = by_line;
    std::memcpy(as.operand_word[k], word, sizeof word);
    as.operand_is_number[k] = replaced && word[0] != 0;  // an empty operand is a plain 0
    return parse_number(word);
}

void code_pass() {
    as.line_counter = 1;
    for (;;) {
        if (at_source_end()) break;
        uint8_t c = next_char();
        if (c == LF) {
            as.line_counter++;
        } else if (is_blank(c)) {
        } else if (c == ';') {
            skip_comment();
            as.line_counter++;
        } else {
            step_back();
            read_statement_word();
        }
        if (as.end_of_source) break;
    }
    as.line_count = as.line_counter - 1;
}
