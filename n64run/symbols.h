// The symbol map that `vantor --map` writes, read back so that n64run can
// take names where it takes addresses (--expect score=30) and say which
// procedure an address lies in (crash reports: "main+0x1C").
//
// The map holds one line per object (base, size, file) and, after an empty
// line, one line per procedure and variable: ADDRESS KIND NAME OBJECT, KIND
// T, D or A for the definition the link uses and t, d or a for a later one
// of the same name that it does not use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Options;

struct MapObject {
    uint32_t base;
    uint32_t size;
    std::string path;  // the object's file name as vantor was given it
};

struct MapSymbol {
    uint32_t address;
    char kind;       // as in the map: T D A, or t d a for a definition the link does not use
    std::string name;
    int object;      // index into SymbolMap::objects
};

struct SymbolMap {
    std::string path;  // as given, for messages
    std::vector<MapObject> objects;
    std::vector<MapSymbol> symbols;  // in the map's order: by address
};

// Reads a map file. False with one line of reason (naming the file, and the
// line for a line that is not in the map's form) when it cannot.
bool read_symbol_map(const std::string& path, SymbolMap* map, std::string* error);

// The address the link gave name: its definition in upper case. When a
// procedure and a variable share the name, the one at the lower address.
bool symbol_address(const SymbolMap& map, const std::string& name, uint32_t* address);

// The known name nearest to name by edit distance (ties between names
// that differ only in letter case go to the one closer in case); "" when
// the map names nothing.
std::string closest_symbol(const SymbolMap& map, const std::string& name);

// The address as "name" or "name+0x1C": the nearest procedure or variable
// at or below it within the same object's bytes, or an absolute name with
// exactly that value. "" when none covers it.
std::string symbol_at(const SymbolMap& map, uint32_t address);

// True when an address argument is written as a number rather than a name:
// it starts with a digit (or a sign or a blank, which the number reader
// refuses).
bool is_number_text(const std::string& text);

// The map vantor writes beside an image: GAME.map for GAME.V64 (the last
// extension replaced, or .map added to a name without one).
std::string map_beside(const std::string& image);

// Loads the run's map (--symbols MAP, else the one beside the image when
// it exists) into *map and turns every name in --until, --expect and --dump
// into its address. A map beside the image that cannot be read is passed
// over unless a name needs it; map->path is "" when no map was loaded.
// False with the reason (a usage error) otherwise.
bool resolve_address_names(Options* options, SymbolMap* map, std::string* error);
