// Warnings and notes for the mistakes a newcomer to the R4300 makes that
// assemble without an error: a two-word statement or a second branch in a
// delay slot, MOVE or MOVEA naming a label or a procedure, and a misspelt
// instruction. Both ways through a statement (the quick one and the
// general one) end in encode_statement, which calls check_delay_slot, so
// the two give the same warnings; the words emitted stay the same.
#include <cstdio>
#include <cstring>

#include "closest_name.h"
#include "source_reader.h"

void check_delay_slot(uint32_t start, bool in_slot) {
    const InstructionEntry& e = *assembler.entry;
    const uint32_t end = assembler.code_pos;
    const bool emitted = end > start;
    // Directives put data, not instructions: the slot holds them unwarned.
    if (in_slot && emitted && e.cls != CLASS_DIRECTIVE) {
        char explanation[256];
        // The owner's line only for a warning: counting the source's lines
        // costs a clean run a pass over the whole source.
        auto owner_line = [] { return static_cast<unsigned>(file_line(assembler.delay_slot_owner_pos)); };
        if (has_delay_slot(e)) {
            std::snprintf(explanation, sizeof explanation,
                          "%s stands in the delay slot of the %s on line %u: a branch or jump there is undefined on "
                          "the R4300; put a NOP (or another one-word instruction) in the slot",
                          assembler.statement_word, assembler.delay_slot_owner, owner_line());
            asm_warning("Branch in delay slot", assembler.statement_word, explanation);
        } else if (end - start > 4) {
            std::snprintf(explanation, sizeof explanation,
                          "%s is two words and stands in the delay slot of the %s on line %u: only its first word "
                          "runs there; put a NOP (or a one-word instruction) in the slot",
                          assembler.statement_word, assembler.delay_slot_owner, owner_line());
            asm_warning("Two words in delay slot", assembler.statement_word, explanation);
        }
    }
    if (has_delay_slot(e) && emitted) {
        assembler.delay_slot_open = true;
        assembler.delay_slot_pos = end;
        assembler.delay_slot_owner_pos = assembler.statement_pos;
        std::memcpy(assembler.delay_slot_owner, assembler.statement_word, sizeof assembler.delay_slot_owner);
    } else if (emitted || end != start) {
        assembler.delay_slot_open = false;
    }
}

void note_move_name(const char* name) {
    // A name that is a variable already stays one, and draws no warning:
    // only the others are kept for check_move_names (keeping every MOVE's
    // name cost a source of 2,000 MOVEs 57 page faults of fresh memory).
    if (indexes.var_names.count(name)) return;
    AssemblerIndexes::MoveName m;
    m.name = name;
    m.statement_pos = assembler.statement_pos;
    m.console_line = assembler.line_counter;
    std::memcpy(m.statement_word, assembler.statement_word, sizeof m.statement_word);
    indexes.move_names_given.push_back(std::move(m));
}

void check_move_names() {
    uint32_t statement_pos = assembler.statement_pos, line_counter = assembler.line_counter;
    for (const AssemblerIndexes::MoveName& m : indexes.move_names_given) {
        if (indexes.var_names.count(m.name)) continue;
        uint32_t position;
        bool label = find_label(m.name.c_str(), &position);
        if (!label && !indexes.proc_names.count(m.name)) continue;
        // The warning names the line of the MOVE, on the console and on stderr.
        assembler.statement_pos = m.statement_pos;
        assembler.line_counter = m.console_line;
        char explanation[256];
        std::snprintf(explanation, sizeof explanation,
                      "'%s' is a %s of this source, not a variable: %s reaches only variables (DW, .TAG, XVAR), and "
                      "the link will not find it",
                      m.name.c_str(), label ? "label" : "procedure", m.statement_word);
        asm_warning(label ? "Label as variable" : "Procedure as variable", m.name.c_str(), explanation);
    }
    assembler.statement_pos = statement_pos;
    assembler.line_counter = line_counter;
}

// The different misspelt statement words of a source that get a search for a
// close instruction name; the linker keeps the same kind of bound.
constexpr size_t CLOSE_INSTRUCTION_SEARCHES_MAX = 100;

void note_close_instruction(uint32_t statement_start, const char* word) {
    // A word of one or two bytes is too short for any guess.
    if (word[0] == 0 || word[1] == 0 || word[2] == 0) return;
    auto cached = indexes.close_instructions.find(word);
    if (cached == indexes.close_instructions.end()) {
        // A source with hundreds of different misspelt words is not one a
        // person is correcting word by word; searching the table for each
        // would make such a source cost far more than its errors are worth.
        if (indexes.close_instructions.size() >= CLOSE_INSTRUCTION_SEARCHES_MAX) return;
        ClosestName closest;
        closest.word = word;
        closest.fold_case = true;
        for (uint16_t i = 0; i < assembler.instruction_count; i++) closest.consider(assembler.instruction_table[i].name);
        cached = indexes.close_instructions.emplace(word, closest.found() ? closest.best : std::string()).first;
    }
    if (cached->second.empty()) return;
    std::string note = "did you mean " + cached->second + "?";
    diag_text(assembler.source_name, file_line(statement_start), DIAG_NOTE, note.c_str());
}
