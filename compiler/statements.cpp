// Statements: assignments (plain, indexed, compound), if blocks, calls,
// procedure definitions and the closing braces that end blocks.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

void compile_assignment() {
    compiler.expr_mode = 0;
    compiler.target_reg = REG_T0;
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
    if (compiler.end_of_source || d != '=') {
        unread_char();
        return true;
    }
    if (c == '<' || c == '>') {
        report_error("'%c=' is not an assignment", c);
        compiler.rest_quiet = true;
        return false;
    }
    compiler.compound_op = c;
    return true;
}

void compile_indexed_assignment() {
    compiler.expr_mode = 2;
    compiler.target_reg = REG_T0;
    compile_expression();  // the index, into t0
    if (compiler.end_of_source) return;
    uint8_t c;
    do c = next_char();
    while (c == ' ' && !compiler.end_of_source);
    if (compiler.end_of_source) {
        report_end_of_source("inside an assignment");
        return;
    }
    if (!take_indexed_compound(c)) return;
    uint32_t size = element_size(compiler.statement_token);
    emit_addiu(REG_V1, REG_ZERO, static_cast<uint16_t>(size));
    emit_mul(REG_V1, REG_V1, REG_T0);  // v1 = byte offset of the element
    compiler.indexed_target = true;
    compile_assignment();
}

void compile_if() {
    // At the top level the block's "}" would end a procedure that never
    // began and leave the branch unset.
    if (compiler.block_depth == 0) report_error("if block outside a procedure");
    compiler.expr_mode = 1;
    compiler.target_reg = REG_T0;
    compile_expression();  // the condition, into t0
    if (compiler.end_of_source) return;
    if (compiler.block_depth >= IF_STACK_ROOM) {
        report_error("more than %d nested if blocks", IF_STACK_ROOM - 1);
    } else {
        compiler.if_stack[compiler.block_depth] = next_word_pos();
        compiler.block_kind[compiler.block_depth] = BLOCK_IF;
    }
    emit_if_branch();
    if (!skip_to_char('{')) return;
    compiler.block_depth++;
}

void compile_call(const char* name) {
    uint16_t arguments = 0;
    if (compiler.has_params) {
        compiler.expr_mode = 3;
        compiler.target_reg = REG_A0;
        compiler.arg_offset = 16;
        set_source_pos(compiler.saved_source_pos);
        for (;;) {
            compiler.last_arg = false;
            compile_expression();
            arguments++;
            if (compiler.end_of_source) return;
            if (compiler.last_arg) break;
            if (compiler.target_reg == REG_S0) {
                compiler.arg_offset += 4;
            } else {
                compiler.target_reg++;
                if (compiler.target_reg == 8) compiler.target_reg = REG_S0;
            }
            // Arguments five to eight go to 16..28(sp); 32(sp) holds the saved s0.
            if (compiler.target_reg == REG_S0 && compiler.arg_offset > 28) {
                report_error("more than eight arguments in a call");
                break;
            }
        }
        if (!skip_to_char(';')) return;
    }
    check_call_arguments(name, arguments, compiler.statement_start);
    add_call(name, next_word_pos());
    emit_word(0);  // the linker writes a JAL here
    emit_word(0);  // its delay slot
}

// Opens a block other than an if's, which has no branch to patch; the
// kind tells its "}" what to emit: a procedure's return, or nothing for a
// block that only keeps the braces paired.
void open_block(BlockKind kind) {
    if (compiler.block_depth < IF_STACK_ROOM) {
        compiler.if_stack[compiler.block_depth] = 0;
        compiler.block_kind[compiler.block_depth] = kind;
    }
    compiler.block_depth++;
}

void compile_definition(const char* name) {
    if (compiler.block_depth != 0) report_error("procedure '%s' defined inside an open block", name);
    open_block(BLOCK_PROCEDURE);
    compiler.param_count = 0;
    compiler.saved_param_count = 0;
    add_proc(name, next_word_pos());
    if (compiler.has_params) {
        set_source_pos(compiler.saved_source_pos);
        parse_params();
    }
    note_definition(name, compiler.param_count);
    emit_prologue();
    compiler.first_function_string = compiler.string_count;
    compiler.string_pool_length = 0;
    compiler.pool_reported = false;
}

void skip_blanks_ahead() {
    uint8_t c;
    do c = next_char();
    while (!compiler.end_of_source && c <= 32);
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
    if (!(dialect == DIALECT_WHILE && compiler.do_tail)) report_error_at(compiler.statement_start, "%s", advice[dialect]);
    if (ended_by <= 32) skip_blanks_ahead();
    if (dialect == DIALECT_DO || dialect == DIALECT_ELSE) {
        // "else if" and "else x = 1;" go on as statements of their own; a
        // "{" opens the block passed over.
        if (ended_by == '{' || next_char() == '{')
            open_block(dialect == DIALECT_DO ? BLOCK_OTHER_DIALECT_DO : BLOCK_OTHER_DIALECT);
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
    if (scan_parens() == PARENS_DEFINITION) open_block(BLOCK_OTHER_DIALECT);
}

void compile_statement(uint8_t op) {
    compiler.indexed_target = false;
    compiler.compound_op = 0;
    compiler.target_reported = false;
    const char* name = compiler.statement_token;
    switch (op) {
        case '+':
        case '-':
        case '/':
        case '*':
        case '<':
        case '>': {
            uint8_t c = next_char();
            if (compiler.end_of_source || c != '=') {
                warn_statement_compiles_nothing(name, op, compiler.end_of_source ? 0 : c);
                return;
            }
            if (op == '<' || op == '>') {
                // "<=" and ">=" read as comparisons, not as assignments.
                report_error("'%c=' is not an assignment", op);
                compiler.rest_quiet = true;  // its right-hand side reads as statements of their own
                return;
            }
            compiler.compound_op = op;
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
            warn_statement_compiles_nothing(name, op, 0);
            return;
    }
    if (std::strcmp(name, "if") == 0) {
        compile_if();
        return;
    }
    if (compiler.object_kind == 'S' && std::strcmp(name, "main") == 0) compiler.object_kind = 'M';
    compiler.saved_source_pos = compiler.source_pos;
    switch (scan_parens()) {
        case PARENS_CALL:
            check_run_on(name, ';');
            compile_call(name);
            break;
        case PARENS_DEFINITION:
            check_run_on(name, '{');
            compile_definition(name);
            break;
        case PARENS_ENDED:
            break;
    }
}

void close_block() {
    if (compiler.block_depth == 0) {
        report_error("'}' without an open block");
        return;
    }
    compiler.block_depth--;
    if (compiler.block_depth < IF_STACK_ROOM && (compiler.block_kind[compiler.block_depth] == BLOCK_OTHER_DIALECT || compiler.block_kind[compiler.block_depth] == BLOCK_OTHER_DIALECT_DO)) {
        compiler.do_block_closed = compiler.block_kind[compiler.block_depth] == BLOCK_OTHER_DIALECT_DO;
        return;
    }
    bool if_block = compiler.block_depth != 0 && (compiler.block_depth >= IF_STACK_ROOM || compiler.block_kind[compiler.block_depth] == BLOCK_IF);
    if (if_block) {
        if (compiler.block_depth < IF_STACK_ROOM) patch_if_branch(compiler.if_stack[compiler.block_depth]);
        return;
    }
    emit_epilogue();
    emit_return();
    emit_word(0);  // the return's delay slot
    flush_string_pool();
}

void flush_string_pool() {
    if (compiler.string_pool_length == 0) return;
    for (uint16_t e = compiler.first_function_string; e < compiler.string_count; e++) compiler.string_table[e].target += compiler.code_pos;
    compiler.string_pool_length = (compiler.string_pool_length / 4 + 1) * 4;
    for (uint32_t i = 0; i < compiler.string_pool_length; i++) emit_byte(compiler.string_pool[i]);
    // These strings are placed: a second flush (a stray block end outside a
    // procedure) must not move or repeat them.
    compiler.first_function_string = compiler.string_count;
    compiler.string_pool_length = 0;
}

void compile_declaration(int i, uint32_t type_size, uint8_t extern_flag) {
    int64_t count = 1;
    if (compiler.statement_token[i] == '[') {
        char text[NAME_BUFFER + 1];
        int n = 0;
        bool ended = false;
        while (n < NAME_BUFFER) {
            uint8_t c = next_char();
            if (compiler.end_of_source) {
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
            if (compiler.end_of_source) {
                report_end_of_source("before ';'");
                break;
            }
            if (c == ';') break;
        }
    }
    uint8_t terminator = static_cast<uint8_t>(compiler.statement_token[i]);
    compiler.statement_token[i] = 0;
    const char* name = compiler.statement_token;
    if (name_longer_than(name, VAR_NAME_BYTES - 1))
        report_error("variable name '%s' longer than %d characters", name, VAR_NAME_BYTES - 1);
    check_declared_name(name);
    if (terminator == '=') check_initialiser(name);
    if (extern_flag == 1) {
        add_var(name, EXTERN_VALUE, compiler.current_type);
        return;
    }
    add_var(name, compiler.code_pos, compiler.current_type);
    // The byte count was a 16-bit number: larger storage would silently wrap.
    int64_t bytes = count * static_cast<int64_t>(type_size);
    if (count < 0 || bytes > 0xFFFF) {
        report_error("storage of '%s' out of range: %lld bytes (0 to 65535)", name, static_cast<long long>(bytes));
        return;
    }
    emit_zero_bytes(static_cast<uint32_t>(bytes));
}
