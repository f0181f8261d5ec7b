// Expressions: a sum of terms read strictly left to right. "+" and "-"
// close the term in t1 into the target register and start a new one; every
// other operator combines the term with the next operand, loaded into t2.
#include <cstdio>
#include <cstring>

#include "decimal.h"
#include "karvel.h"

namespace {

constexpr uint8_t SHIFT_LEFT = '<' + 128;   // "<<"
constexpr uint8_t SHIFT_RIGHT = '>' + 128;  // ">>"

// An operand is reported at the line where it was read, an assignment's
// target at the line where its statement begins.
void undefined_symbol(const char* text) { report_undefined(compiler.operand_pos, text); }
void undefined_target(const char* text) { report_undefined(compiler.statement_start, text); }

// The literal's characters up to the closing quote go into the string pool;
// t2 receives its address. False when the source ended inside it.
bool read_string_literal() {
    if (compiler.block_depth == 0) report_error("string literal outside a procedure");
    bool has_slot = compiler.string_count < STRING_ROOM;
    if (!has_slot) report_once(ONCE_STRINGS, "more than %d string literals", STRING_ROOM);
    uint32_t start = compiler.string_pool_length;
    if (has_slot) compiler.string_table[compiler.string_count] = {next_word_pos(), start};
    uint32_t length = 0;
    for (;;) {
        uint8_t c = next_char();
        if (compiler.end_of_source) {
            report_end_of_source("inside a string literal");
            return false;
        }
        if (c == '"') break;
        if (start + length < STRING_POOL_SIZE) compiler.string_pool[start + length] = c;
        length++;
    }
    // The pool is rounded up by 1 to 4 bytes when it is placed, so its
    // strings and NULs may take at most 16,383 bytes.
    if (start + length + 1 > STRING_POOL_SIZE - 1) {
        if (!compiler.pool_reported) report_error("more than %u bytes of strings in one procedure", static_cast<unsigned>(STRING_POOL_SIZE));
        compiler.pool_reported = true;
    } else {
        compiler.string_pool[start + length] = 0;
        compiler.string_pool_length = start + length + 1;
    }
    if (has_slot) compiler.string_count++;
    emit_var_address(REG_T2);
    return true;
}

// The store that ends an assignment (value in t0); a compound assignment
// first combines the target's current value with it.
void store_assignment() {
    const char* name = compiler.statement_token;
    if (compiler.compound_op != 0) {
        if (!find_var(name, 0)) {
            undefined_target(name);
            compiler.target_reported = true;
        }
        if (compiler.indexed_target) emit_add(REG_V0, REG_V1, REG_ZERO);
        add_seek(name, next_word_pos());
        if (compiler.indexed_target)
            emit_load_var_indexed(REG_T2);
        else
            emit_load_var(REG_T2);
        switch (compiler.compound_op) {
            case '+': emit_add(REG_T0, REG_T2, REG_T0); break;
            case '-': emit_sub(REG_T0, REG_T2, REG_T0); break;
            case '*': emit_mul(REG_T0, REG_T2, REG_T0); break;
            case '/': emit_div(REG_T0, REG_T2, REG_T0); break;
        }
    }
    uint32_t position = next_word_pos();
    if (!find_var(name, 0) && !compiler.target_reported) undefined_target(name);
    add_seek(name, position);
    if (compiler.indexed_target)
        emit_store_var_indexed(REG_T0);
    else
        emit_store_var(REG_T0);
}

bool ends_expression(uint8_t c) {
    switch (compiler.expr_mode) {
        case 0: return c == ';';
        case 1: return c == ')';
        case 2: return c == ']';
        case 3: return c == ',' || c == ')';
    }
    return false;
}

// The code of the previous operator with the operand just read.
void combine(uint8_t previous, const char* text, bool loaded) {
    auto load = [&] {
        if (!loaded) load_operand(text);
    };
    switch (previous) {
        case 0: load(); emit_add(REG_T1, REG_ZERO, REG_T2); break;
        case '+': emit_add(compiler.target_reg, compiler.target_reg, REG_T1); load(); emit_add(REG_T1, REG_ZERO, REG_T2); break;
        case '-': emit_add(compiler.target_reg, compiler.target_reg, REG_T1); load(); emit_sub(REG_T1, REG_ZERO, REG_T2); break;
        case '*': load(); emit_mul(REG_T1, REG_T1, REG_T2); break;
        case '/': load(); emit_div(REG_T1, REG_T1, REG_T2); break;
        case '<': load(); emit_slt(REG_T1, REG_T1, REG_T2); break;
        case '>': load(); emit_slt(REG_T1, REG_T2, REG_T1); break;
        case '&': load(); emit_and(REG_T1, REG_T1, REG_T2); break;
        case '|': load(); emit_or(REG_T1, REG_T1, REG_T2); break;
        case '^': load(); emit_xor(REG_T1, REG_T1, REG_T2); break;
        case SHIFT_RIGHT: load(); emit_srlv(REG_T1, REG_T1, REG_T2); break;
        case SHIFT_LEFT: load(); emit_sllv(REG_T1, REG_T1, REG_T2); break;
        default: dropped_operand(compiler.operand_pos, previous, text); break;  // no code, and the operand is not loaded
    }
}

}  // namespace

void compile_expression() {
    emit_add(compiler.target_reg, REG_ZERO, REG_ZERO);
    char text[OPERAND_MAX + 1];
    int n = 0;
    uint8_t previous = 0;
    uint32_t text_pos = 0;  // where the operand's first character stands
    bool string_loaded = false;
    bool reported = false;  // this operand's error was already reported
    for (;;) {
        // An operand's further characters, straight from the page.
        if (n > 0 && !string_loaded)
            n += static_cast<int>(take_plain_bytes(BYTE_BLANK | BYTE_OPERATOR, text + n, static_cast<uint32_t>(OPERAND_MAX - n)));
        uint8_t c = next_char();
        if (compiler.end_of_source) {
            report_end_of_source("inside an expression");
            return;
        }
        if (c <= 32) continue;
        if (c == '/') {
            uint8_t d = next_char();
            if (!compiler.end_of_source && d == '/') {
                skip_line_comment();
                continue;
            }
            if (!compiler.end_of_source && d == '*') {
                skip_block_comment();
                continue;
            }
            unread_char();
        }
        if (string_loaded) {
            // Only white space and comments may stand between a string
            // literal and its operator: there is no room for more text.
            if (!is_operator(c)) {
                if (!reported) report_error("string literal not followed by an operator");
                reported = true;
                continue;
            }
        } else if (n == 0) {
            text_pos = compiler.source_pos - 1;  // c is above 32: a byte of the file, not a CR read for an LF
            text[n++] = static_cast<char>(c);  // the first character is never an operator
            if (c != '"') continue;
            if (!read_string_literal()) return;
            string_loaded = true;
            c = next_char();
            if (compiler.end_of_source) {
                report_end_of_source("inside an expression");
                return;
            }
            if (!is_operator(c)) {
                if (c > 32) {
                    report_error("string literal not followed by an operator");
                    reported = true;
                }
                continue;
            }
        } else if (!is_operator(c)) {
            if (n < OPERAND_MAX) {
                text[n++] = static_cast<char>(c);
            } else if (!reported) {
                report_error("operand longer than %d characters", OPERAND_MAX);
                reported = true;
            }
            continue;
        }
        text[n] = 0;

        // c ends the operand.
        if (c == '[' && compiler.index_nesting >= INDEX_NESTING_MAX) {
            // Each level is a nested call here; a deeper chain would only
            // exhaust the stack. This index is skipped up to its "]".
            report_once(ONCE_NESTING, "indexes nested more than %d deep", INDEX_NESTING_MAX);
            for (int depth = 1; depth > 0;) {
                c = next_char();
                if (compiler.end_of_source) {
                    report_end_of_source("inside an expression");
                    return;
                }
                if (c == '[') depth++;
                if (c == ']') depth--;
            }
            do c = next_char();
            while (c == ' ' && !compiler.end_of_source);
            if (compiler.end_of_source) {
                report_end_of_source("inside an expression");
                return;
            }
            compiler.indexed_operand = false;
        } else if (c == '[') {
            // An array element: the index goes to t0 while t0 to t2 wait on the stack.
            uint8_t saved_mode = compiler.expr_mode;
            uint8_t saved_reg = compiler.target_reg;
            uint16_t saved_offset = compiler.arg_offset;
            emit_push(REG_T0);
            emit_push(REG_T1);
            emit_push(REG_T2);
            compiler.expr_mode = 2;
            compiler.target_reg = REG_T0;
            compiler.index_nesting++;
            compile_expression();
            compiler.index_nesting--;
            if (compiler.end_of_source) return;
            do c = next_char();
            while (c == ' ' && !compiler.end_of_source);
            if (compiler.end_of_source) {
                report_end_of_source("inside an expression");
                return;
            }
            // The element size of "&name[i]" is that of name: the address
            // of an element moves with the index like its value does.
            uint32_t size = element_size(text[0] == '&' ? text + 1 : text);
            emit_addiu(REG_V0, REG_ZERO, static_cast<uint16_t>(size));
            emit_mul(REG_V0, REG_V0, REG_T0);
            emit_pop(REG_T2);
            emit_pop(REG_T1);
            emit_pop(REG_T0);
            compiler.expr_mode = saved_mode;
            compiler.target_reg = saved_reg;
            compiler.arg_offset = saved_offset;
            compiler.indexed_operand = true;
        } else {
            compiler.indexed_operand = false;
        }
        // A doubled operator takes the second character.
        uint8_t d = next_char();
        if (!compiler.end_of_source && d == c)
            c = static_cast<uint8_t>(c + 128);
        else
            unread_char();

        compiler.operand_pos = text_pos;
        combine(previous, text, string_loaded);

        if (ends_expression(c)) {
            emit_add(compiler.target_reg, compiler.target_reg, REG_T1);
            if (compiler.expr_mode == 0) store_assignment();
            if (compiler.expr_mode == 3) {
                if (compiler.target_reg == REG_S0) emit_sw(REG_S0, compiler.arg_offset, REG_SP);
                compiler.last_arg = c == ')';
            }
            return;
        }
        previous = c;
        n = 0;
        string_loaded = false;
        reported = false;
    }
}

void load_operand(const char* text) {
    if (text[0] >= '0' && text[0] <= '9') {
        // Up to nine digits and nothing else: no warning, and the value is
        // the one parse_decimal sums.
        uint32_t value = 0;
        int k = 0;
        for (; k < 9 && text[k] >= '0' && text[k] <= '9'; k++) value = value * 10 + static_cast<uint32_t>(text[k] - '0');
        if (text[k] == 0) {
            emit_li(REG_T2, value);
            return;
        }
        check_number(compiler.operand_pos, text);
        emit_li(REG_T2, static_cast<uint32_t>(parse_decimal(text, 0)));
        return;
    }
    uint32_t position = next_word_pos();
    if (text[0] == '&') {
        if (!find_var(text, 1)) undefined_symbol(text);
        add_seek(text + 1, position);
        if (compiler.indexed_operand)
            emit_var_address_indexed(REG_T2);
        else
            emit_var_address(REG_T2);
        return;
    }
    if (find_param(text)) {
        emit_lw(REG_T2, static_cast<uint16_t>(FRAME_SIZE + 4 * compiler.found_index), REG_SP);
        return;
    }
    if (!find_var(text, 0)) undefined_symbol(text);
    add_seek(text, position);
    if (compiler.indexed_operand)
        emit_load_var_indexed(REG_T2);
    else
        emit_load_var(REG_T2);
}
