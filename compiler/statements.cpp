// Statements: assignments (plain, indexed, compound), if blocks, calls,
// procedure definitions and the closing braces that end blocks.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

void compile_assignment() {
    expr_mode = 0;
    target_reg = REG_T0;
    compile_expression();
}

// A compound operator written after "]": "+", "-", "*" or "/" directly
// followed by "=". Anything else is left as the plain form has it: the
// character standing where "=" belongs is not examined.
bool take_indexed_compound(uint8_t c) {
    switch (c) {
    case '+': case '-': case '*': case '/': case '<': case '>': break;
    default: return true;
    }
    uint8_t d = next_char();
    if (end_of_source || d != '=') {
        unread_char();
        return true;
    }
    if (c == '<' || c == '>') {
        report_error("'%c=' is not an assignment", c);
        rest_quiet = true;
        return false;
    }
    compound_op = c;
    return true;
}

void compile_indexed_assignment() {
    expr_mode = 2;
    target_reg = REG_T0;
    compile_expression();  // the index, into t0
    if (end_of_source) return;
    uint8_t c;
    do c = next_char();
    while (c == ' ' && !end_of_source);
    if (end_of_source) {
        report_end_of_source("inside an assignment");
        return;
    }
    if (!take_indexed_compound(c)) return;
    uint32_t size = element_size(statement_token);
    emit_addiu(REG_V1, REG_ZERO, static_cast<uint16_t>(size));
    emit_mul(REG_V1, REG_V1, REG_T0);  // v1 = byte offset of the element
    indexed_target = true;
    compile_assignment();
}

void compile_if() {
    // At the top level the block's "}" would end a procedure that never
    // began and leave the branch unset.
    if (block_depth == 0) report_error("if block outside a procedure");
    expr_mode = 1;
    target_reg = REG_T0;
    compile_expression();  // the condition, into t0
    if (end_of_source) return;
    if (block_depth >= IF_STACK_ROOM) {
        report_error("more than %d nested if blocks", IF_STACK_ROOM - 1);
    } else {
        if_stack[block_depth] = next_word_pos();
        block_kind[block_depth] = BLOCK_IF;
    }
    emit_if_branch();
    if (!skip_to_char('{')) return;
    block_depth++;
}

void compile_call(const char* name) {
    if (has_params) {
        expr_mode = 3;
        target_reg = REG_A0;
        arg_offset = 16;
        set_source_pos(saved_source_pos);
        for (;;) {
            last_arg = false;
            compile_expression();
            if (end_of_source) return;
            if (last_arg) break;
            if (target_reg == REG_S0) {
                arg_offset += 4;
            } else {
                target_reg++;
                if (target_reg == 8) target_reg = REG_S0;
            }
            // Arguments five to eight go to 16..28(sp); 32(sp) holds the saved s0.
            if (target_reg == REG_S0 && arg_offset > 28) {
                report_error("more than eight arguments in a call");
                break;
            }
        }
        if (!skip_to_char(';')) return;
    }
    add_call(name, next_word_pos());
    emit_word(0);  // the linker writes a JAL here
    emit_word(0);  // its delay slot
}

void compile_definition(const char* name) {
    if (block_depth != 0) report_error("procedure '%s' defined inside an open block", name);
    if (block_depth < IF_STACK_ROOM) {
        if_stack[block_depth] = 0;
        block_kind[block_depth] = BLOCK_PROCEDURE;
    }
    block_depth++;
    param_count = 0;
    saved_param_count = 0;
    add_proc(name, next_word_pos());
    if (has_params) {
        set_source_pos(saved_source_pos);
        parse_params();
    }
    emit_prologue();
    first_function_string = string_count;
    string_pool_length = 0;
    pool_reported = false;
}

// A block that only keeps the braces paired: its "}" emits nothing.
void open_passed_block(BlockKind kind) {
    if (block_depth < IF_STACK_ROOM) {
        if_stack[block_depth] = 0;
        block_kind[block_depth] = kind;
    }
    block_depth++;
}

void skip_blanks_ahead() {
    uint8_t c;
    do c = next_char();
    while (!end_of_source && c <= 32);
    unread_char();
}

void check_symbol_name(const char* name) {
    if (name_longer_than(name, SYMBOL_NAME_BYTES - 1))
        report_error("procedure name '%s' longer than %d characters", name, SYMBOL_NAME_BYTES - 1);
}

}  // namespace

void add_proc(const char* name, uint32_t position) {
    check_symbol_name(name);
    table_append(TABLE_PROCS, name, SYMBOL_NAME_BYTES, position, 28, 0);
}

void add_call(const char* name, uint32_t position) {
    check_symbol_name(name);
    // The position is kept whole: the object file carries 32 bits.
    table_append(TABLE_CALLS, name, SYMBOL_NAME_BYTES, position, 28, 0);
}

void add_seek(const char* name, uint32_t position) {
    table_append(TABLE_SEEKS, name, SYMBOL_NAME_BYTES, position, 28, 0);
}

void compile_dialect(Dialect dialect, uint8_t ended_by) {
    static const char* const advice[] = {
        "",
        "the language has no 'while'; use if and goto",
        "the language has no 'for'; use a label, if and goto",
        "the language has no 'do'; use a label, if and goto",
        "the language has no 'else'; use a second if with the opposite condition",
        "the language has no 'switch'; use one if block for each case",
        "the language has no 'return' with a value; store the value in a variable",
    };
    // The "while (...);" that ends a "do" block was reported with the "do".
    if (!(dialect == DIALECT_WHILE && do_tail)) report_error_at(statement_start, "%s", advice[dialect]);
    if (ended_by <= 32) skip_blanks_ahead();
    if (dialect == DIALECT_DO || dialect == DIALECT_ELSE) {
        // "else if" and "else x = 1;" go on as statements of their own; a
        // "{" opens the block passed over.
        if (ended_by == '{' || next_char() == '{')
            open_passed_block(dialect == DIALECT_DO ? BLOCK_PASSED_DO : BLOCK_PASSED);
        else
            unread_char();
        return;
    }
    if (dialect == DIALECT_RETURN && ended_by != '(') {
        if (next_char() == '(') {
            ended_by = '(';
        } else {
            unread_char();
            skip_to_char(';');
            return;
        }
    }
    if (ended_by != '(') next_char();  // the "(" behind the blanks
    if (scan_parens() == PARENS_DEFINITION) open_passed_block(BLOCK_PASSED);
}

void compile_statement(uint8_t op) {
    indexed_target = false;
    compound_op = 0;
    target_reported = false;
    const char* name = statement_token;
    switch (op) {
        case '+':
        case '-':
        case '/':
        case '*':
        case '<':
        case '>': {
            uint8_t c = next_char();
            if (end_of_source || c != '=') {
                nothing_statement(name, op, end_of_source ? 0 : c);
                return;
            }
            if (op == '<' || op == '>') {
                // "<=" and ">=" read as comparisons, not as assignments.
                report_error("'%c=' is not an assignment", op);
                rest_quiet = true;  // its right-hand side reads as statements of their own
                return;
            }
            compound_op = op;
            compile_assignment();
            return;
        }
        case '[':
            compile_indexed_assignment();
            return;
        case '=':
            compile_assignment();
            return;
        case ':':
            add_label(name);
            return;
        case '(':
            break;
        default:
            nothing_statement(name, op, 0);
            return;
    }
    if (std::strcmp(name, "if") == 0) {
        compile_if();
        return;
    }
    if (object_kind == 'S' && std::strcmp(name, "main") == 0) object_kind = 'M';
    saved_source_pos = source_pos;
    switch (scan_parens()) {
        case PARENS_CALL:
            compile_call(name);
            break;
        case PARENS_DEFINITION:
            compile_definition(name);
            break;
        case PARENS_ENDED:
            break;
    }
}

void close_block() {
    if (block_depth == 0) {
        report_error("'}' without an open block");
        return;
    }
    block_depth--;
    if (block_depth < IF_STACK_ROOM && (block_kind[block_depth] == BLOCK_PASSED || block_kind[block_depth] == BLOCK_PASSED_DO)) {
        do_block_closed = block_kind[block_depth] == BLOCK_PASSED_DO;
        return;
    }
    bool if_block = block_depth != 0 && (block_depth >= IF_STACK_ROOM || block_kind[block_depth] == BLOCK_IF);
    if (if_block) {
        if (block_depth < IF_STACK_ROOM) patch_if_branch(if_stack[block_depth]);
        return;
    }
    emit_epilogue();
    emit_return();
    emit_word(0);  // the return's delay slot
    flush_string_pool();
}

void flush_string_pool() {
    if (string_pool_length == 0) return;
    for (uint16_t e = first_function_string; e < string_count; e++) string_table[e].target += code_pos;
    string_pool_length = (string_pool_length / 4 + 1) * 4;
    for (uint32_t i = 0; i < string_pool_length; i++) emit_byte(string_pool[i]);
    // These strings are placed: a second flush (a stray block end outside a
    // procedure) must not move or repeat them.
    first_function_string = string_count;
    string_pool_length = 0;
}

void compile_declaration(int i, uint32_t type_size, uint8_t extern_flag) {
    prefetch_index_slot(var_index, statement_token, static_cast<size_t>(i));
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
    if (name_longer_than(name, VAR_NAME_BYTES - 1))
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
