// Reading vantor's symbol map and looking names and addresses up in it.
#include "symbols.h"

#include <cstdio>

#include "closest_name.h"
#include "options.h"
#include "whole_file.h"

namespace {

bool hex_field(const std::string& line, size_t at, uint32_t* value) {
    if (line.size() < at + 8) return false;
    uint32_t v = 0;
    for (size_t i = at; i < at + 8; i++) {
        char c = line[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return false;
        v = (v << 4) | digit;
    }
    *value = v;
    return true;
}

// "80200000 0000007C main.obj"
bool object_line(const std::string& line, MapObject* object) {
    if (!hex_field(line, 0, &object->base) || line.size() < 19 || line[8] != ' ' ||
        !hex_field(line, 9, &object->size) || line[17] != ' ')
        return false;
    object->path = line.substr(18);
    return true;
}

// "8020007C T main main.obj"; the object is named as in its own line.
bool symbol_line(const std::string& line, const std::vector<MapObject>& objects, MapSymbol* symbol) {
    if (!hex_field(line, 0, &symbol->address) || line.size() < 14 || line[8] != ' ' || line[10] != ' ') return false;
    symbol->kind = line[9];
    if (std::string("TDAtda").find(symbol->kind) == std::string::npos) return false;
    size_t end = line.find(' ', 11);
    if (end == std::string::npos || end == 11) return false;
    symbol->name = line.substr(11, end - 11);
    std::string object = line.substr(end + 1);
    for (size_t i = 0; i < objects.size(); i++) {
        if (objects[i].path == object) {
            symbol->object = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool is_used(const MapSymbol& s) { return s.kind >= 'A' && s.kind <= 'Z'; }
bool is_absolute(const MapSymbol& s) { return s.kind == 'A' || s.kind == 'a'; }

}  // namespace

bool read_symbol_map(const std::string& path, SymbolMap* map, std::string* error) {
    *map = SymbolMap{};
    map->path = path;
    std::string text;
    if (!read_whole_file_saying(path, "symbol map " + path, &text, error)) return false;
    bool in_symbols = false;
    uint32_t number = 0;
    std::string line;
    for (size_t at = 0; next_text_line(text, &at, &line);) {
        number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool ok;
        if (!in_symbols && line.empty()) {
            ok = !map->objects.empty();
            in_symbols = true;
        } else if (!in_symbols) {
            MapObject object;
            ok = object_line(line, &object);
            if (ok) map->objects.push_back(object);
        } else {
            MapSymbol symbol;
            ok = symbol_line(line, map->objects, &symbol);
            if (ok) map->symbols.push_back(symbol);
        }
        if (!ok) {
            *error = path + ":" + std::to_string(number) + ": not a line of a vantor map";
            return false;
        }
    }
    if (!in_symbols) {
        *error = path + " is not a vantor map (no empty line after the objects)";
        return false;
    }
    return true;
}

bool symbol_address(const SymbolMap& map, const std::string& name, uint32_t* address) {
    for (const MapSymbol& s : map.symbols) {
        if (is_used(s) && s.name == name) {
            *address = s.address;
            return true;
        }
    }
    return false;
}

std::string closest_symbol(const SymbolMap& map, const std::string& name) {
    // Unlike an option's "did you mean", the closest name is always given:
    // the map is the program's own, and a far guess still shows its names.
    // Letter case first counts for nothing, then breaks the tie.
    std::string best;
    size_t best_folded = SIZE_MAX, best_exact = SIZE_MAX;
    for (const MapSymbol& s : map.symbols) {
        if (!is_used(s)) continue;
        size_t folded = edit_distance(name, s.name, true);
        if (folded > best_folded) continue;
        size_t exact = edit_distance(name, s.name);
        if (folded < best_folded || exact < best_exact) {
            best = s.name;
            best_folded = folded;
            best_exact = exact;
        }
    }
    return best;
}

std::string symbol_at(const SymbolMap& map, uint32_t address) {
    const MapSymbol* best = nullptr;
    for (const MapSymbol& s : map.symbols) {
        if (is_absolute(s)) {
            if (s.address == address && !best) best = &s;
            continue;
        }
        const MapObject& o = map.objects[static_cast<size_t>(s.object)];
        bool inside = address == s.address || (address >= o.base && address - o.base < o.size);
        if (s.address > address || !inside) continue;
        // The nearest one below; at one address the definition the link uses.
        if (!best || is_absolute(*best) || s.address > best->address || (!is_used(*best) && is_used(s)))
            best = &s;
    }
    if (!best) return "";
    if (best->address == address) return best->name;
    char offset[16];
    snprintf(offset, sizeof offset, "+0x%X", address - best->address);
    return best->name + offset;
}

bool is_number_text(const std::string& text) {
    return text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '+' ||
           text[0] == ' ';
}

std::string map_beside(const std::string& image) {
    size_t slash = image.rfind('/');
    size_t dot = image.rfind('.');
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (has_extension ? image.substr(0, dot) : image) + ".map";
}

namespace {

// NAME or NAME+OFFSET, OFFSET a number as in C. False with the reason for a
// bad offset or a name the map does not hold (naming the closest it does).
bool read_name_address(const std::string& text, const SymbolMap& map, uint32_t* address, std::string* error) {
    size_t plus = text.find('+');
    std::string name = text.substr(0, plus);
    uint32_t offset = 0;
    if (plus != std::string::npos && !read_number(text.substr(plus + 1), &offset)) {
        *error = quote(text.substr(plus + 1)) + " is not an offset (in " + quote(text) + ")";
        return false;
    }
    uint32_t base;
    if (!symbol_address(map, name, &base)) {
        std::string closest = closest_symbol(map, name);
        *error = quote(name) + " is not a name in " + map.path;
        *error += closest.empty() ? std::string(", which names nothing") : "; the closest is " + quote(closest);
        return false;
    }
    *address = base + offset;
    return true;
}

// One address argument that options.cpp kept as a name ("" for a number).
bool resolve_one(const SymbolMap* map, const std::string& missing, const std::string& name, uint32_t* address,
                 std::string* error) {
    if (name.empty()) return true;
    if (!map) {
        *error = quote(name.substr(0, name.find('+'))) + " is a name, but there is no symbol map (" + missing + ")";
        return false;
    }
    return read_name_address(name, *map, address, error) && check_word_address(name, *address, error);
}

}  // namespace

bool resolve_address_names(Options* options, SymbolMap* map, std::string* error) {
    bool given = !options->symbols.empty();
    std::string path = given ? options->symbols : map_beside(options->image);
    bool needed = !options->until.name.empty();
    for (const WordCheck& e : options->expects) needed = needed || !e.name.empty();
    for (const DumpRange& d : options->dumps) needed = needed || !d.name.empty();

    bool loaded = false;
    FILE* probe = given ? nullptr : fopen(path.c_str(), "rb");
    if (probe) fclose(probe);
    if (given || probe) {
        std::string why;
        loaded = read_symbol_map(path, map, &why);
        if (!loaded && (given || needed)) {
            *error = why;
            return false;
        }
    }
    if (!loaded) *map = SymbolMap{};
    const SymbolMap* names = loaded ? map : nullptr;
    std::string missing = path + " does not exist; give --symbols MAP";
    if (!resolve_one(names, missing, options->until.name, &options->until.address, error)) return false;
    for (WordCheck& e : options->expects)
        if (!resolve_one(names, missing, e.name, &e.address, error)) return false;
    for (DumpRange& d : options->dumps) {
        if (!resolve_one(names, missing, d.name, &d.address, error)) return false;
        if (!d.name.empty() && !check_dump_count(std::to_string(d.count), d, error)) return false;
    }
    return true;
}
