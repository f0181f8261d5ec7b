// The link map: where every object and every procedure and variable landed,
// in the form of nm so that scripts and debuggers can read it.
#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "diagnostics.h"
#include "linker.h"
#include "output_file.h"

bool write_link_map(const char* path, const std::string& image_name) {
    bool clash = same_file(path, image_name.c_str()) || same_file(path, boot_image_path.c_str());
    for (const MapObject& o : map_objects) clash = clash || same_file(path, o.path.c_str());
    if (clash) {
        diag(path, 0, DIAG_ERROR, "the map would replace an input or the image; nothing written");
        return false;
    }
    FILE* f = output_open(path);
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot create the map file");
        return false;
    }
    for (const MapObject& o : map_objects)
        std::fprintf(f, "%08X %08X %s\n", IMAGE_BASE + o.base, o.size, o.path.c_str());
    std::fputc('\n', f);

    // The first definition of a name in load order is the one the link
    // uses; a later one is shadowed and gets its kind in lower case.
    std::vector<std::pair<const MapSymbol*, bool>> lines;
    std::set<std::pair<bool, std::string>> seen;
    for (const MapSymbol& s : map_symbols) lines.push_back({&s, !seen.insert({s.variable, s.name}).second});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first->address < b.first->address; });
    for (const auto& [s, shadowed] : lines) {
        char kind = shadowed ? static_cast<char>(s->kind - 'A' + 'a') : s->kind;
        std::fprintf(f, "%08X %c %s %s\n", s->address, kind, s->name.c_str(), map_objects[s->object].path.c_str());
    }
    if (!output_commit()) {
        diag(path, 0, DIAG_ERROR, "cannot write the map file");
        return false;
    }
    return true;
}
