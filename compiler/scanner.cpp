// The statement scanner: source characters, comments, statement heads and
// parameter lists; each statement goes to its compiler in statements.cpp.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

enum StatementKind { KIND_NONE, KIND_GOTO, KIND_DECLARATION, KIND_DIALECT };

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
        if (compiler.end_of_source) return false;
        if (c > 32) {
            unread_char();
            return true;
        }
    }
}

// The next character above 32, without reading past it.
uint8_t peek_nonblank() {
    uint32_t pos = compiler.source_pos;
    bool presented = compiler.cr_presented;
    uint8_t c;
    do c = next_char();
    while (!compiler.end_of_source && c <= 32);
    compiler.source_pos = pos;
    compiler.cr_presented = presented;
    compiler.end_of_source = false;
    return c;
}

// A statement of another C dialect: its first word, and the character that
// ended it (a blank, "(" or "{"), as it stands at the head of a statement.
Dialect dialect_head(const char* word, uint8_t ended_by) {
    // Each of the words begins with one of these letters.
    switch (word[0]) {
    case 'w': case 'f': case 's': case 'd': case 'e': case 'r': break;
    default: return DIALECT_NONE;
    }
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

}  // namespace

// ---- Source reading ----------------------------------------------------------

namespace {

constexpr uint8_t class_of(uint8_t c) {
    uint8_t k = 0;
    if (c <= 32) k |= BYTE_BLANK | BYTE_WORD_END;
    switch (c) {
    case '(': k |= BYTE_HEAD_END | BYTE_WORD_END | BYTE_OPERATOR; break;
    case '{': k |= BYTE_WORD_END; break;
    case '=': case ':': k |= BYTE_HEAD_END; break;
    case '-': case '+': case '/': case '*': case '<': case '>': case ';': case '[': case ']':
        k |= BYTE_HEAD_END | BYTE_OPERATOR;
        break;
    case '&': case '|': case '^': case ')': case ',': k |= BYTE_OPERATOR; break;
    default: break;
    }
    return k;
}

constexpr std::array<uint8_t, 256> class_table() {
    std::array<uint8_t, 256> k{};
    for (int c = 0; c < 256; c++) k[c] = class_of(static_cast<uint8_t>(c));
    return k;
}

}  // namespace

constexpr std::array<uint8_t, 256> byte_class = class_table();

void take_source_page(uint32_t pos) {
    compiler.source_page_start = pos & ~0x3FFFu;
    // The page where the store keeps it: no window shows a source page while
    // it is read (the listing shows them in window 0 afterwards), so those
    // bytes stay the page's until the store is freed. A page outside the
    // store is shown in window 0, where it reads as zero.
    compiler.source_page_bytes = ems_page_view(compiler.source_handle, static_cast<uint16_t>(pos >> 14));
    if (!compiler.source_page_bytes) {
        ems_map_read(0, static_cast<uint16_t>(pos >> 14), compiler.source_handle);
        compiler.source_page_bytes = compiler.source_window;
    }
    compiler.source_page_length = compiler.source_page_start < compiler.source_size ? compiler.source_size - compiler.source_page_start : 0;
    if (compiler.source_page_length > EMS_PAGE_SIZE) compiler.source_page_length = EMS_PAGE_SIZE;
    if (compiler.general_only) compiler.source_page_length = 0;
}

namespace {

uint8_t stored_byte(uint32_t pos) {
    take_source_page(pos);
    return compiler.source_page_bytes[pos & 0x3FFF];
}

// A line feed with no carriage return before it is read as CR LF, so both
// line-end forms scan alike while the store holds the file's own bytes.
bool lone_line_feed_at(uint32_t pos) {
    if (pos >= compiler.source_size) return false;
    uint8_t byte = stored_byte(pos);
    return lone_line_feed(byte, pos == 0, pos == 0 ? 0 : stored_byte(pos - 1));
}

// Whether the byte at pos is a lone LF, when it and the byte before it lie
// in the page taken last; -1 when that is not known from it.
int lone_in_page_taken(uint32_t pos) {
    uint32_t at = pos - compiler.source_page_start;
    if (at == 0 || at >= compiler.source_page_length) return -1;
    return lone_line_feed(compiler.source_page_bytes[at], false, compiler.source_page_bytes[at - 1]);
}

}  // namespace

uint8_t next_char_slow() {
    compiler.end_of_source = false;
    uint32_t pos = compiler.source_pos;
    if (pos >= compiler.source_size) {
        compiler.source_pos++;
        compiler.end_of_source = true;  // nothing beyond the source is read
        return 0;
    }
    bool passed;
    uint8_t c = read_source_char(stored_byte, pos, &compiler.cr_presented, &passed);
    if (passed) compiler.source_pos++;  // else the line feed itself follows with the next read
    return c;
}

// A character given back has not been passed: a look-ahead that met the end
// of the source must not make the caller think the source ended inside it.
void unread_char_slow() {
    compiler.end_of_source = false;
    if (compiler.cr_presented) {
        compiler.cr_presented = false;
        return;
    }
    compiler.source_pos--;
    // Its CR was read before it: told from the page taken last where it can be.
    int lone = compiler.source_pos < compiler.source_size ? lone_in_page_taken(compiler.source_pos) : -1;
    compiler.cr_presented = lone >= 0 ? lone != 0 : lone_line_feed_at(compiler.source_pos);
}

void set_source_pos(uint32_t pos) {
    compiler.source_pos = pos;
    compiler.cr_presented = false;
}


namespace {

// The bytes of the source from pos to the end of its page (or of the
// source), where the store keeps them: *count of them at the returned
// pointer.
const uint8_t* page_bytes_from(uint32_t pos, uint32_t* count) {
    take_source_page(pos);
    uint32_t end = (pos | 0x3FFF) + 1 < compiler.source_size ? (pos | 0x3FFF) + 1 : compiler.source_size;
    *count = end - pos;
    return compiler.source_page_bytes + (pos & 0x3FFF);
}

}  // namespace

// Both comment skippers look at the stored bytes a page at a time: a lone
// LF reads as CR LF, but neither CR nor LF can end a block comment, and a
// line comment ends behind the LF either way, so the bytes as stored decide.
void skip_line_comment() {
    if (!compiler.cr_presented && !compiler.general_only) {
        while (compiler.source_pos < compiler.source_size) {
            uint32_t n;
            const uint8_t* p = page_bytes_from(compiler.source_pos, &n);
            if (const void* lf = std::memchr(p, 10, n)) {
                compiler.source_pos += static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - p) + 1;
                compiler.end_of_source = false;
                return;
            }
            compiler.source_pos += n;
        }
    }
    for (;;) {
        uint8_t c = next_char();
        if (compiler.end_of_source || c == 10) return;
    }
}

void skip_block_comment() {
    uint8_t prev = 0;  // the star of the opening "/*" does not count
    if (!compiler.cr_presented && !compiler.general_only) {
        while (compiler.source_pos < compiler.source_size) {
            uint32_t n;
            const uint8_t* p = page_bytes_from(compiler.source_pos, &n);
            const uint8_t* slash = static_cast<const uint8_t*>(std::memchr(p, '/', n));
            if (!slash) {
                prev = p[n - 1];
                compiler.source_pos += n;
                continue;
            }
            uint8_t before = slash > p ? slash[-1] : prev;
            compiler.source_pos += static_cast<uint32_t>(slash - p) + 1;
            if (before == '*') {
                compiler.end_of_source = false;
                return;
            }
            prev = '/';
        }
    }
    for (;;) {
        uint8_t c = next_char();
        if (c == '/' && prev == '*') return;
        if (compiler.end_of_source) {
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
        if (compiler.end_of_source) {
            char where[16];
            std::snprintf(where, sizeof where, "before '%c'", c);
            report_end_of_source(where);
            return false;
        }
        if (d == c) return true;
        comment_step(d, &slashes);
    }
}

// ---- Statement structure -------------------------------------------------------

ParenResult scan_parens() {
    compiler.has_params = false;
    int depth = 1;
    while (depth > 0) {
        uint8_t c = next_char();
        if (compiler.end_of_source) {
            report_end_of_source("before ')'");
            return PARENS_ENDED;
        }
        if (c == '(')
            depth++;
        else if (c == ')')
            depth--;
        else if (c > 32)
            compiler.has_params = true;
    }
    int slashes = 0;
    compiler.parens_close_pos = compiler.source_pos - 1;
    compiler.parens_text_pos = NO_POSITION;
    compiler.parens_text_length = 0;
    for (;;) {
        uint8_t c = next_char();
        if (compiler.end_of_source) {
            report_end_of_source("before ';' or '{'");
            return PARENS_ENDED;
        }
        if (c == ';') return PARENS_CALL;
        if (c == '{') return PARENS_DEFINITION;
        // Text other than blanks and comments (whose first '/' is not
        // known as one yet) is kept for the run-on warning.
        if (c > 32 && c != '/' && compiler.parens_text_pos == NO_POSITION) compiler.parens_text_pos = compiler.source_pos - 1;
        if (compiler.parens_text_pos != NO_POSITION && compiler.parens_text_length < RUN_ON_SHOWN && slashes == 0)
            compiler.parens_text[compiler.parens_text_length++] = static_cast<char>(c < 32 ? ' ' : c);
        comment_step(c, &slashes);
    }
}

void parse_params() {
    compiler.param_count = 0;
    bool too_many = false;
    for (;;) {
        if (!skip_blanks()) break;
        char type_word[NAME_BUFFER + 1];
        int n = 0;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (compiler.end_of_source) break;
            if (c <= 32 || c == ')') break;
            type_word[n++] = static_cast<char>(c);
        }
        if (compiler.end_of_source) break;
        type_word[n] = 0;
        if (!find_keyword(type_word)) {
            // After a comma the parameters read so far would go unsaved and
            // read as garbage: a missing type word there is an error.
            if (compiler.param_count > 0)
                report_error("unknown parameter type '%s'", type_word);
            else if (std::strcmp(type_word, "void") != 0)
                report_warning_at(compiler.statement_start, "'%s' is not a type word, so the list ends there: no parameters", type_word);
            skip_to_char('{');
            compiler.saved_param_count = 0;
            return;
        }
        if (!skip_blanks()) break;
        char name[NAME_BUFFER + 1];
        n = 0;
        uint8_t ending = 0;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (compiler.end_of_source) break;
            if (c <= 32 || c == ')' || c == ',') {
                ending = c;
                break;
            }
            name[n++] = static_cast<char>(c);
        }
        if (compiler.end_of_source) break;
        name[n] = 0;
        if (compiler.param_count >= PARAM_ROOM) {
            if (!too_many) report_error("more than %d parameters", PARAM_ROOM);
            too_many = true;
        } else {
            add_param(name);
        }
        compiler.saved_param_count++;
        if (ending <= 32 && ending != 0) {
            if (!skip_blanks()) break;
            if (next_char() == ',')
                report_warning_at(compiler.statement_start, "a blank before ',' ends the parameter list after '%s'", name);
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
    compiler.end_of_source = false;
    compiler.block_depth = 0;
    uint32_t lines = 0;
    int slashes = 0;
    add_keyword("extern", 0, 1);
    add_keyword("u8", 1, 0);
    add_keyword("u16", 2, 0);
    add_keyword("u32", 4, 0);
    compiler.string_count = 0;

    for (;;) {
        uint8_t c = next_char();
        if (compiler.end_of_source) break;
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
        uint32_t start = compiler.source_pos;
        compiler.statement_start = start;

        // The word "void" and the character behind it are dropped. Reading
        // stops as soon as the word can no longer be "void", so a long run
        // without blanks is not read again for every statement in it; c is
        // the statement's first character, so only a 'v' needs a look.
        if (c == 'v') {
            int n = 0;
            bool is_void = false;
            for (;;) {
                uint8_t d = next_char();
                if (compiler.end_of_source || d <= 32) {
                    is_void = n == 4;
                    break;
                }
                if (n == 4 || d != static_cast<uint8_t>("void"[n])) break;
                n++;
            }
            if (is_void) continue;
            set_source_pos(start);
        }

        compiler.statement_quiet = compiler.rest_quiet;
        compiler.rest_quiet = false;
        compiler.do_tail = compiler.do_block_closed;
        compiler.do_block_closed = false;

        if (c == '}') {
            // A head beginning with '}' is no dialect, goto or declaration
            // and only its brace counts (below): its other characters need
            // not be read.
            set_source_pos(start + 1);
            close_block();
            continue;
        }

        // The statement head, up to its terminator; spaces separate words.
        StatementKind kind = KIND_NONE;
        uint8_t extern_flag = 0;
        uint32_t type_size = 0;
        int i = 0;
        bool first_word = true;  // no space dropped yet
        Dialect dialect = DIALECT_NONE;
        std::memset(compiler.statement_token, 0, sizeof compiler.statement_token);
        while (i < NAME_BUFFER) {
            // The bytes no check below acts on, straight from the page.
            i += static_cast<int>(take_plain_bytes(BYTE_BLANK | BYTE_HEAD_END | BYTE_WORD_END, compiler.statement_token + i,
                                                   static_cast<uint32_t>(NAME_BUFFER - i)));
            if (i == NAME_BUFFER) break;
            uint8_t d = next_char();
            compiler.statement_token[i] = static_cast<char>(d);
            if (compiler.end_of_source) break;
            if ((d <= 32 || d == '(' || d == '{') && kind == KIND_NONE && first_word && i >= 2 && i <= 6) {
                compiler.statement_token[i] = 0;
                dialect = dialect_head(compiler.statement_token, d);
                compiler.statement_token[i] = static_cast<char>(d);
                if (dialect != DIALECT_NONE) {
                    kind = KIND_DIALECT;
                    break;
                }
            }
            if (d == ' ') {
                first_word = false;
                if (i == 4 && std::memcmp(compiler.statement_token, "goto", 4) == 0) {
                    kind = KIND_GOTO;
                    i = 0;
                } else {
                    compiler.statement_token[i] = 0;
                    if (find_keyword(compiler.statement_token)) {
                        kind = KIND_DECLARATION;
                        i = 0;
                        type_size = compiler.keyword_table[compiler.found_index].value;
                        compiler.current_type = compiler.found_index;
                        if (compiler.keyword_table[compiler.found_index].flag != 0) extern_flag = compiler.keyword_table[compiler.found_index].flag;
                    }
                }
                continue;
            }
            if (is_head_terminator(d)) break;
            i++;
        }

        if (kind == KIND_DIALECT) {
            compile_dialect(dialect, static_cast<uint8_t>(compiler.statement_token[i]));
            continue;
        }
        if (compiler.statement_token[0] == '}' && kind == KIND_NONE) {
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
            compiler.statement_token[i] = 0;
            emit_goto(compiler.statement_token);
            continue;
        }
        if (kind == KIND_DECLARATION) {
            compile_declaration(i, type_size, extern_flag);
            continue;
        }
        uint8_t op = static_cast<uint8_t>(compiler.statement_token[i]);
        compiler.statement_token[i] = 0;
        compile_statement(op);
    }
    // A procedure without its closing brace would run off its end.
    if (compiler.block_depth != 0) report_end_of_source("inside a block");
    compiler.line_count = lines;
}
