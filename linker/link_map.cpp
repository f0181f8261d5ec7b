// The link map: where every object and every procedure and variable landed,
// in the form of nm so that scripts and debuggers can read it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "diagnostics.h"
#include "linker.h"
#include "output_file.h"

std::vector<bool> shadowed_map_symbols() {
    // Names seen so far are kept in an index of their own, procedures and
    // variables apart.
    std::vector<bool> shadowed;
    shadowed.reserve(linker.map_symbols.size());
    LinkIndex seen[2];
    for (LinkIndex& names : seen) link_index_init(names, static_cast<uint32_t>(linker.map_symbols.size()));
    for (const MapSymbol& s : linker.map_symbols) {
        LinkKey key = link_key(s.name);
        LinkIndex& names = seen[s.variable ? 1 : 0];
        bool found = link_index_find(names, key) != nullptr;
        if (!found) link_index_add(names, key, 0);
        shadowed.push_back(found);
    }
    return shadowed;
}

bool write_link_map(const char* path) {
    FILE* f = output_open(path);
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot create the map file; nothing written");
        return false;
    }
    for (const MapObject& o : linker.map_objects)
        std::fprintf(f, "%08X %08X %s\n", IMAGE_BASE + o.base, o.size, o.path.c_str());
    std::fputc('\n', f);

    // A shadowed definition gets its kind in lower case.
    std::vector<bool> shadowed = shadowed_map_symbols();
    std::vector<std::pair<const MapSymbol*, bool>> lines;
    lines.reserve(linker.map_symbols.size());
    for (size_t i = 0; i < linker.map_symbols.size(); i++) lines.push_back({&linker.map_symbols[i], shadowed[i]});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first->address < b.first->address; });
    // Each line as "%08X %c %s %s\n" gives it, put together in place.
    std::string line;
    for (const auto& [s, shadowed] : lines) {
        static const char HEX[] = "0123456789ABCDEF";
        line.assign(8, '0');
        for (int i = 0; i < 8; i++) line[i] = HEX[(s->address >> (28 - 4 * i)) & 0xF];
        line += ' ';
        line += shadowed ? static_cast<char>(s->kind - 'A' + 'a') : s->kind;
        line += ' ';
        line += s->name;
        line += ' ';
        line += linker.map_objects[s->object].path;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
    }
    if (!output_close(f)) {
        diag(path, 0, DIAG_ERROR, "cannot write the map file; nothing written");
        return false;
    }
    return true;
}
