// Checks of calls and of the C habits the language lacks: a call whose ';'
// is missing, so that it runs on into the next statement; a call that passes
// another number of arguments than its procedure takes (a procedure of this
// source, or one of the runtime library's, from runtime/procedures.txt);
// and the note behind an undefined name that holds an operator, a sign or a
// parenthesis. They only look at what the stages read: the code stays the
// same.
#include <cstring>
#include <string>

#include "karvel.h"
#include "runtime_procedures.h"

namespace {

// The undefined names C habits make, and what the language has instead.
// docs/language.md shows this table; the first row whose text the name
// holds (or, with at_start, begins with) gives the note.
struct CHabit {
    const char* text;
    bool at_start;
    const char* note;
};
const CHabit C_HABITS[] = {
    {"==", false,
     "the language has no '=='; an if runs when its value is not 0: 'if (x - 3) { ... }' runs when x is not 3, "
     "'if (x < 4) { if (x > 2) { ... } }' when it is 3"},
    {"!=", false, "the language has no '!='; an if runs when its value is not 0: write 'if (x - 3) { ... }'"},
    {"=", true, "the language has no '<=' or '>=' in expressions: write 'x < 4' for x <= 3 and 'x > 2' for x >= 3"},
    {"!", false,
     "the language has no '!': to run a block when x is 0, write 'f = 1;', 'if (x) { f = 0; }' and "
     "'if (f) { ... }'"},
    {"-", true, "there is no unary minus: write '0 - 5' for -5 and '0 - x' for -x"},
    {"(", false, "there are no parentheses in expressions: compute in steps, 't = 2 + 3;' then 'x = y * t;'"},
    {")", false, "there are no parentheses in expressions: compute in steps, 't = 2 + 3;' then 'x = y * t;'"},
    {"%", false, "the language has no '%': compute the remainder in steps, 'q = x / 3;' then 'r = x - q * 3;'"},
    {"~", false, "the language has no '~': write '4294967295 ^ x'"},
};

const char* plural(uint16_t n) { return n == 1 ? "" : "s"; }

void compare_arguments(const char* name, uint16_t takes, uint16_t passes, uint32_t pos, bool runtime) {
    if (takes == passes) return;
    report_warning_at(pos, "'%s'%s takes %u argument%s, but this call passes %u", name,
                      runtime ? " of the runtime library" : "", static_cast<unsigned>(takes), plural(takes),
                      static_cast<unsigned>(passes));
}

// The check of a call against the procedure of this source it names; false,
// with nothing checked, while no such procedure has been defined.
bool compare_with_definition(const std::string& name, uint16_t arguments, uint32_t pos) {
    auto defined = compiler.defined_params.find(name);
    if (defined == compiler.defined_params.end()) return false;
    compare_arguments(name.c_str(), defined->second, arguments, pos, false);
    return true;
}

}  // namespace

void note_c_habit(uint32_t pos, const char* name) {
    for (const CHabit& habit : C_HABITS) {
        bool holds = habit.at_start ? std::strncmp(name, habit.text, std::strlen(habit.text)) == 0
                                    : std::strstr(name, habit.text) != nullptr;
        if (holds) {
            report_note_at(pos, "%s", habit.note);
            return;
        }
    }
}

void check_run_on(const char* name, uint8_t statement_end) {
    if (compiler.parens_text_pos == NO_POSITION) return;
    uint32_t close_line = source_line(compiler.parens_close_pos);
    uint32_t text_line = source_line(compiler.parens_text_pos);
    if (text_line == close_line) return;  // text behind the ')' on its own line is left as it was
    size_t n = compiler.parens_text_length;
    while (n > 0 && compiler.parens_text[n - 1] == ' ') n--;
    std::string shown(compiler.parens_text, n);
    if (compiler.parens_text_length == RUN_ON_SHOWN) shown += "...";
    report_warning_at(compiler.statement_start,
                      "no ';' after '%s(...)' on line %u: the statement runs on to the '%c' on line %u, and '%s' "
                      "before it compiles nothing",
                      name, static_cast<unsigned>(close_line), statement_end,
                      static_cast<unsigned>(source_line(compiler.source_pos - 1)), shown.c_str());
}

void note_definition(const char* name, uint16_t params) { compiler.defined_params.emplace(name, params); }

void check_call_arguments(const char* name, uint16_t arguments, uint32_t pos) {
    if (!compare_with_definition(name, arguments, pos)) compiler.pending_calls.push_back({name, arguments, pos});
}

void check_pending_calls() {
    for (const CompilerState::PendingCall& call : compiler.pending_calls) {
        if (compare_with_definition(call.name, call.arguments, call.pos)) continue;
        for (const RuntimeProcedure& p : RUNTIME_PROCEDURES)
            if (call.name == p.name) compare_arguments(p.name, p.arguments, call.arguments, call.pos, true);
    }
    compiler.pending_calls.clear();
}
