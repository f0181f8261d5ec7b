// The dependency file of --deps: one make rule naming the object, the source
// and every file read with .FILE, so make and CMake rebuild the object when
// any of them changes; then an empty rule for each .FILE input, so a build
// whose source no longer reads a deleted input does not stop at it.
#include <filesystem>
#include <string>

#include "asm_state.h"
#include "output_file.h"

namespace {

// .FILE names are relative to the folder the assembler runs in, which need
// not be the folder the build tool reads the rule from: inputs are written
// with absolute paths. Blanks, '#' and '$' are escaped as make reads them.
void put_name(FILE* f, const std::string& name, bool absolute) {
    std::string path = name;
    if (absolute) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(name, ec);
        if (!ec) path = full.string();
    }
    for (char c : path) {
        if (c == ' ' || c == '\t' || c == '#') std::fputc('\\', f);
        if (c == '$') std::fputc('$', f);
        std::fputc(c, f);
    }
}

}  // namespace

bool write_dependency_file(const char* path, const char* object_name, const char* source_name) {
    FILE* f = output_open(path);
    if (!f) return false;
    // The object stays as named: make matches it against its own rule.
    put_name(f, object_name, false);
    std::fputc(':', f);
    std::fputc(' ', f);
    put_name(f, source_name, true);
    for (const std::string& name : indexes.included_files) {
        std::fputc(' ', f);
        put_name(f, name, true);
    }
    std::fputc('\n', f);
    for (const std::string& name : indexes.included_files) {
        put_name(f, name, true);
        std::fputs(":\n", f);
    }
    return output_close(f);
}
