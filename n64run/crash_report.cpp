#include "crash_report.h"

#include <cstdio>
#include <filesystem>

#include "line_table.h"
#include "options.h"

namespace {

// What the R4300's Cause register code means, as the report says it.
std::string cause_text(uint32_t code, bool fetch) {
    switch (code) {
    case 0: return "interrupt";
    case 1: return "TLB modification";
    case 2: return fetch ? "TLB miss on instruction fetch" : "TLB miss on load";
    case 3: return "TLB miss on store";
    case 4: return fetch ? "address error on instruction fetch" : "address error on load";
    case 5: return "address error on store";
    case 6: return "bus error on instruction fetch";
    case 7: return "bus error on load or store";
    case 8: return "system call";
    case 9: return "break";
    case 10: return "reserved instruction";
    case 11: return "coprocessor unusable";
    case 12: return "arithmetic overflow";
    case 13: return "trap";
    case 15: return "floating-point exception";
    case 23: return "watch";
    default: return "exception " + std::to_string(code);
    }
}

// "game.c:17" from the line table beside the object that holds address,
// or "" when there is none.
std::string source_line(const SymbolMap& map, uint32_t address) {
    for (const MapObject& o : map.objects) {
        if (address < o.base || address - o.base >= o.size) continue;
        // The map names objects as vantor was given them: from where it
        // ran, which is often the map's own folder.
        std::filesystem::path object = o.path;
        std::filesystem::path beside = std::filesystem::path(map.path).parent_path() / o.path;
        LineTable t;
        std::string why;
        bool found = read_line_table(line_table_path(object.c_str()).c_str(), &t, &why) ||
                     (object.is_relative() && read_line_table(line_table_path(beside.c_str()).c_str(), &t, &why));
        if (!found || t.code_size != o.size) return "";
        uint32_t offset = address - o.base, line = 0;
        for (const LineRow& r : t.rows)
            if (r.code_pos <= offset) line = r.line;
        if (line == 0) return "";
        return std::filesystem::path(t.source).filename().string() + ":" + std::to_string(line);
    }
    return "";
}

// " (main+0x30 in game.c:17)", " (main+0x30)" or "".
std::string place(const SymbolMap& map, uint32_t address) {
    std::string name = map.path.empty() ? "" : symbol_at(map, address);
    std::string line = map.path.empty() ? "" : source_line(map, address);
    if (name.empty() && line.empty()) return "";
    if (line.empty()) return " (" + name + ")";
    return " (" + (name.empty() ? "" : name + " ") + "in " + line + ")";
}

}  // namespace

std::string crash_text(const Session& s, const SymbolMap& map) {
    uint32_t code = (s.crash_cause >> 2) & 0x1F;
    // In a branch delay slot EPC is the branch; the instruction at fault
    // is the one after it.
    uint32_t at = s.crash_epc + ((s.crash_cause & 0x80000000u) ? 4 : 0);
    bool fetch = (code == 2 || code == 4) && s.crash_bad_address == at;
    std::string text = cause_text(code, fetch) + " at " + hex_word(at);
    if (fetch) {
        // A jump to a bad address: the code that jumped is where the
        // return address points, behind the last call.
        text += ", reached from " + hex_word(s.crash_ra - 8) + place(map, s.crash_ra - 8);
    } else {
        text += place(map, at);
    }
    if (code >= 1 && code <= 5) text += ", bad address " + hex_word(s.crash_bad_address);
    return text;
}

std::string unemulated_text(const Session& s, const SymbolMap& map) {
    uint32_t word = s.unemulated_word;
    // SPECIAL with function 13 is BREAK, whatever its code field holds.
    std::string what = (word >> 26) == 0 && (word & 0x3F) == 13 ? "break" : "the instruction " + hex_word(word);
    return what + " at " + hex_word(s.unemulated_pc) + place(map, s.unemulated_pc) +
           ", which the emulator core does not emulate (it stopped there)";
}
