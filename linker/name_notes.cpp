// The notes behind a name the link cannot find: a procedure named where a
// variable is wanted (MOVE or MOVEA of a PROC's name) or the reverse, and
// otherwise the one close name of the wanted kind among all objects, as a
// misspelt call or variable most likely meant.
#include <cstring>

#include "closest_name.h"
#include "diagnostics.h"
#include "linker.h"
#include "runtime_procedures.h"

namespace {

// A link with many unknown names gets the close-name search for the first
// ones only, so that it stays linear in the number of names.
constexpr uint32_t CLOSE_NAME_SEARCHES_MAX = 1000;

std::string name_of(const SymbolSlot& slot) { return std::string(slot.name, strnlen(slot.name, SLOT_NAME_SIZE)); }

void gather_defined_names() {
    if (linker.defined_names_gathered) return;
    linker.defined_names_gathered = true;
    uint32_t procs = 0, vars = 0;
    for (uint32_t o = 0; o < linker.object_tally.size(); o++) {
        for (uint32_t k = 0; k < linker.object_tally[o].procs && procs < linker.proc_count; k++)
            linker.defined_procs.push_back({name_of(table_record(TABLE_PROCS, procs++)), o});
        for (uint32_t k = 0; k < linker.object_tally[o].vars && vars < linker.var_count; k++)
            linker.defined_vars.push_back({name_of(table_record(TABLE_VARS, vars++)), o});
    }
}

const char* object_path(uint32_t o) {
    return o < linker.map_objects.size() ? linker.map_objects[o].path.c_str() : "vantor";
}

bool is_runtime_procedure(const std::string& name) {
    for (const RuntimeProcedure& p : RUNTIME_PROCEDURES)
        if (name == p.name) return true;
    return false;
}

}  // namespace

void note_missing_name(const char* file, bool procedure_wanted, const std::string& name) {
    gather_defined_names();
    const std::vector<LinkerState::DefinedName>& other = procedure_wanted ? linker.defined_vars : linker.defined_procs;
    bool of_other_kind = false;
    for (const LinkerState::DefinedName& d : other) {
        if (d.name != name) continue;
        of_other_kind = true;
        if (procedure_wanted)
            diag(file, 0, DIAG_NOTE, "'%s' is a variable of %s, not a procedure: CALL reaches only procedures",
                 name.c_str(), object_path(d.object));
        else
            diag(file, 0, DIAG_NOTE,
                 "'%s' is a procedure of %s, not a variable: MOVE and MOVEA reach only variables (DW, .TAG, "
                 "XVAR, or a declaration of the language)",
                 name.c_str(), object_path(d.object));
        break;
    }
    if (of_other_kind) return;
    // A program that calls the runtime library but was linked without it
    // misses every one of its procedures: one note says what to add, and
    // no close name among the program's own is guessed for them.
    if (procedure_wanted && is_runtime_procedure(name)) {
        if (!linker.runtime_note_given)
            diag(file, 0, DIAG_NOTE,
                 "'%s' is a procedure of the runtime library, which this link lacks: link its objects too "
                 "(runtime/*.obj of the toolchain; RUNTIME in n64cart_add_image, RUNTIME := 1 with make)",
                 name.c_str());
        linker.runtime_note_given = true;
        return;
    }
    if (linker.close_name_searches >= CLOSE_NAME_SEARCHES_MAX) return;
    linker.close_name_searches++;
    const std::vector<LinkerState::DefinedName>& same = procedure_wanted ? linker.defined_procs : linker.defined_vars;
    ClosestName closest;
    closest.word = name;
    uint32_t object = 0;
    for (const LinkerState::DefinedName& d : same) {
        size_t before = closest.distance;
        closest.consider(d.name);
        if (closest.distance != before) object = d.object;
    }
    if (closest.found())
        diag(file, 0, DIAG_NOTE, "did you mean '%s' (a %s of %s)?", closest.best.c_str(),
             procedure_wanted ? "procedure" : "variable", object_path(object));
}
