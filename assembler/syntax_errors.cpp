// Syntax errors: a statement word that is neither a label nor an
// instruction. The console shows the statement's line up to its end; the
// code pass goes on there, so a line draws at most one syntax error.
#include <charconv>
#include <string>

#include "source_reader.h"

void report_syntax_error(uint32_t statement_start) {
    // The two texts are put together in buffers kept from error to error.
    std::string& console = indexes.console_text;
    std::string& problem = indexes.problem_text;
    console.clear();
    if (!assembler.console_at_line_start) console += '\n';
    char number[16];
    char* end = std::to_chars(number, number + sizeof number, assembler.line_counter).ptr;
    console += "Syntax Error (Line ";
    console.append(number, static_cast<size_t>(end - number));
    console += "): '";
    problem.assign("syntax error '");
    set_source_pos(statement_start);
    while (!at_source_end()) {
        uint8_t c = next_char();
        if (c == CR) {
            step_back();  // the code pass goes on at the line's end
            break;
        }
        console += static_cast<char>(c);
        if (c != 0) problem += static_cast<char>(c);  // a NUL would end the stderr text
        if (assembler.end_of_source) break;
    }
    console += "'\n";
    con_write(console.data(), console.size());
    assembler.error_count++;
    problem += "'";
    diag_text(assembler.source_name, file_line(statement_start), DIAG_ERROR, problem.c_str());
    note_close_instruction(statement_start, assembler.statement_word);
}
