#include "asm_state.h"

#include "text_format.h"

#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

AssemblerState assembler;
AssemblerIndexes indexes;

const TableLayout TABLES[T_COUNT] = {
    {0, 64, 256, 4096, "equates"},  {16, 32, 512, 8192, "labels"},
    {32, 32, 512, 16384, "gotos"},  {64, 32, 512, 16384, "PROCS"},
    {96, 32, 512, 16384, "CALLS"},  {128, 32, 512, 16384, "VARS"},
    {160, 32, 512, 16384, "SEEKS"},
};

void asm_reset() {
    // The state starts zero with the program; clearing its 130 KiB then
    // would only fault in pages a small run never uses.
    if (indexes.state_used) std::memset(&assembler, 0, sizeof assembler);
    indexes.state_used = true;
    assembler.object_kind = 'S';
    assembler.console_at_line_start = true;
    assembler.source_name = "";
    // The indexes' slots are sized for a small source and grow with the
    // names (clearing slots for the tables' full capacities cost a small run
    // 200 KiB); the per-name vectors are reserved for the full tables, which
    // takes address space only, so that growing never copies them into
    // fresh memory.
    name_index_init(indexes.equates, 64);
    name_index_init(indexes.labels, 64);
    uint32_t equates = TABLES[T_EQUATES].capacity, labels = TABLES[T_LABELS].capacity;
    uint32_t gotos = TABLES[T_GOTOS].capacity;
    auto empty_with_room = [](auto& v, uint32_t capacity) {
        v.clear();
        v.reserve(capacity);
    };
    indexes.equates.keys.reserve(equates);
    indexes.equates.values.reserve(equates);
    indexes.labels.keys.reserve(labels);
    indexes.labels.values.reserve(labels);
    empty_with_room(indexes.equate_text, equates);
    empty_with_room(indexes.equate_length, equates);
    empty_with_room(indexes.chain_end, equates);
    empty_with_room(indexes.chain_stamp, equates);
    empty_with_room(indexes.visit_stamp, equates);
    empty_with_room(indexes.loop_reported, equates);
    empty_with_room(indexes.goto_high, gotos);
    empty_with_room(indexes.goto_statement, gotos);
    indexes.chain_path.clear();
    indexes.console_text.clear();
    indexes.problem_text.clear();
    indexes.instructions_indexed = 0;
    std::memset(indexes.equate_shape, 0, sizeof indexes.equate_shape);
    indexes.generation = 1;
    indexes.walk = 0;
    source_lines_reset(indexes.source_lines);
    indexes.listing = false;
    indexes.listing_marks.clear();
    indexes.included_files.clear();
    indexes.move_names_given.clear();
    indexes.proc_names.clear();
    indexes.var_names.clear();
    indexes.close_instructions.clear();
}

void con_printf(const char* fmt, ...) {
    char buf[1024];
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int n = text_vformat(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n <= 0) {
        va_end(again);
        return;
    }
    // File names can be longer than the buffer; they are printed whole.
    std::string long_text;
    const char* text = buf;
    if (static_cast<size_t>(n) >= sizeof buf) {
        long_text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(long_text.data(), long_text.size(), fmt, again);
        text = long_text.c_str();
    }
    va_end(again);
    std::fwrite(text, 1, static_cast<size_t>(n), stdout);
    assembler.console_at_line_start = text[n - 1] == '\n';
}

void con_write(const char* text, size_t n) {
    if (n == 0) return;
    fwrite_unlocked(text, 1, n, stdout);
    assembler.console_at_line_start = text[n - 1] == '\n';
}

namespace {

void console_problem(const char* kind, const char* problem, const char* text) {
    if (!assembler.console_at_line_start) con_printf("\n");
    con_printf("%s %s (Line %u): '%s'\n", kind, problem, assembler.line_counter, text);
}

}  // namespace

void asm_error(const char* problem, const char* text) {
    console_problem("Error", problem, text);
    assembler.error_count++;
    // The console's wording, begun in lower case as compilers' messages are.
    std::string line = problem;
    if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') line[0] = static_cast<char>(line[0] + 32);
    line += " '";
    line += text;
    line += "'";
    diag_text(assembler.source_name, file_line(assembler.statement_pos), DIAG_ERROR, line.c_str());
}

void asm_warning(const char* problem, const char* text, const char* explanation) {
    asm_warning_n(problem, text, explanation, std::strlen(explanation));
}

void asm_warning_n(const char* problem, const char* text, const char* explanation, size_t explanation_length) {
    console_problem("Warning", problem, text);
    assembler.warning_count++;
    uint32_t line = file_line(assembler.statement_pos);
    diag_text_joined(assembler.source_name, measure_source_name(), line, DIAG_WARNING, "", 0, explanation,
                     explanation_length, "", 0);
}

void file_problem(const char* file, const char* text) { diag(file, 0, DIAG_ERROR, "%s", text); }
