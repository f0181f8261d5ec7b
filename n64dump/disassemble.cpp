// Laying code out as statements: branch targets become labels, an object's
// PROCS and VARS become PROC and .TAG lines at their positions, CALLS and
// SEEKS show their names, and words that are no instruction of the table
// are data.
#include <cstdio>
#include <map>
#include <set>

#include "dump.h"
#include "objfmt.h"

namespace {

std::string hex(uint32_t v, int digits = 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string label_name(uint32_t address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L_%08X", address);
    return buf;
}

std::string reg(uint32_t r) { return std::to_string(r); }

// The statement for a decoded word at address pc; label names the branch
// target.
std::string statement(const Decoded& d, uint32_t word, uint32_t pc, bool image) {
    const uint32_t* op = d.op;
    std::string s = d.entry->name;
    switch (d.entry->cls) {
    case 0: return s;
    case 1: return s + " " + reg(op[0]) + "," + reg(op[1]) + "," + hex(op[2]);
    case 2: return s + " " + reg(op[0]) + "," + reg(op[1]) + "," + label_name(branch_target(word, pc));
    case 3: return s + " " + reg(op[0]) + "," + hex(op[1]) + "(" + reg(op[2]) + ")";
    case 4: return s + " " + reg(op[0]) + "," + hex(op[1]);
    case 5:
    case 6: return s + " " + reg(op[0]) + "," + label_name(branch_target(word, pc));
    case 8:
    case 9: return s + " " + reg(op[0]) + "," + reg(op[1]) + "," + reg(op[2]);
    case 10:
    case 14: return s + " " + reg(op[0]) + "," + reg(op[1]);
    case 11:
    case 12: return s + " " + reg(op[0]);
    case 13: {
        // The word holds bits 27 to 2; the top four come from the address of
        // the delay slot. An object runs in the cached segment 0x80000000.
        uint32_t region = image ? (pc + 4) & 0xF0000000u : 0x80000000u;
        return s + " " + hex(region | op[0], 8);
    }
    default: return s;
    }
}

std::string printable(const uint8_t* p, uint32_t n) {
    std::string s;
    for (uint32_t i = 0; i < n; i++) s += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '.';
    return s;
}

// Whether the bytes can stand in a quoted string that mixor stores as
// they are: no '"', no LF but one right after a CR (a lone LF is stored as
// CR LF), and no word DW or EQU between blanks, which the search for
// definitions would take for one even there.
bool quotable(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (b[i] == '"' || (b[i] == '\n' && (i == 0 || b[i - 1] != '\r'))) return false;
    for (size_t start = 0; start < n; start++) {
        if (start == 0 || b[start - 1] > 0x20 || b[start] <= 0x20) continue;
        size_t end = start;
        while (end < n && b[end] > 0x20) end++;
        if (end == n) continue;  // touches the closing quote
        std::string w;
        for (size_t i = start; i < end; i++) w += static_cast<char>(b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i]);
        if (w == "DW" || w == "EQU") return false;
    }
    return true;
}

// The statements mixor turns into exactly this word, with no warning: its
// bytes as text, each 0 byte as the end of a .STRING (.BYTE for bytes
// without one behind them). A word whose bytes no string can hold becomes
// LB with registers 0, which puts 0x80000000 in front of its 32-bit offset:
// as the assembler adds values without masking, an offset of the word with
// its top bit flipped gives the word back (with an "Immediate above
// 0xFFFF" warning).
std::string data_statement(uint32_t word) {
    uint8_t b[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                    static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i <= 4; i++) {
        if (i < 4 && b[i] != 0) continue;
        if (!quotable(b + run, i - run)) return "LB 0," + hex(word ^ 0x80000000u, 8) + "(0)";
        if (i == 4 && run == 4) break;
        if (!out.empty()) out += ' ';
        out += i < 4 ? ".STRING \"" : ".BYTE \"";
        out.append(reinterpret_cast<const char*>(b + run), i - run);
        out += '"';
        run = i + 1;
    }
    return out;
}

struct Names {
    std::multimap<uint32_t, std::string> procs, vars;  // PROC and .TAG lines by position
    std::map<uint32_t, std::string> calls, seeks;       // first record at a position
    std::map<uint32_t, DumpFixup> fixups;
};

}  // namespace

// A name mixor reads back as the same one word: no blanks or separators, no
// definition keyword, short enough for its record.
bool asm_name_ok(const DumpRecord& r) {
    if (!r.terminated || r.name.empty() || r.name.size() > SYMBOL_NAME_MAX) return false;
    for (char c : r.name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == ',' || c == '(' || c == ')' || c == '"' || c == ';') return false;
    }
    if (r.name.back() == ':') return false;
    std::string up;
    for (char c : r.name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return up != "DW" && up != "EQU";
}

namespace {

// A PROCS or VARS record that a PROC or .TAG line at its position gives back.
bool placed_at_position(const DumpRecord& r, uint32_t words_end) {
    return r.value < ABSOLUTE_VALUE && r.value % 4 == 0 && r.value <= words_end;
}

Names collect_names(const DumpInput& in, uint32_t words_end, bool for_asm) {
    Names n;
    // A dump shows every name, escaped; source takes only names mixor reads back.
    auto name = [&](const DumpRecord& r) { return for_asm ? r.name : shown_name(r.name); };
    for (const DumpRecord& r : in.tables[DT_PROCS])
        if (placed_at_position(r, words_end) && (!for_asm || asm_name_ok(r))) n.procs.emplace(r.value, name(r));
    for (const DumpRecord& r : in.tables[DT_VARS])
        if (placed_at_position(r, words_end) && (!for_asm || asm_name_ok(r))) n.vars.emplace(r.value, name(r));
    for (const DumpRecord& r : in.tables[DT_CALLS])
        if (!for_asm || asm_name_ok(r)) n.calls.emplace(r.value, name(r));
    for (const DumpRecord& r : in.tables[DT_SEEKS])
        if (!for_asm || (asm_name_ok(r) && r.name[0] != '$' && !(r.name[0] >= '0' && r.name[0] <= '9')))
            n.seeks.emplace(r.value, name(r));
    for (const DumpFixup& x : in.fixups) n.fixups.emplace(x.position, x);
    return n;
}

// MOVE and MOVEA as the assembler writes them, with their placeholders.
bool move_form(uint32_t w1, uint32_t w2, const std::string& name, std::string* text) {
    if (w1 == 0x3C0115E9u && (w2 & 0xFFE0FFFFu) == 0x8C2000FFu) {
        *text = "MOVE " + std::to_string((w2 >> 16) & 31) + "," + name;
        return true;
    }
    if (w1 == 0x3C0115E9u && (w2 & 0xFFE0FFFFu) == 0xAC2000FFu) {
        *text = "MOVE " + name + "," + std::to_string((w2 >> 16) & 31);
        return true;
    }
    uint32_t r = (w1 >> 16) & 31;
    if ((w1 & 0xFFE0FFFFu) == 0x3C0015E9u && w2 == 0x240000FFu + (r << 21) + (r << 16)) {
        *text = "MOVEA " + std::to_string(r) + "," + name;
        return true;
    }
    return false;
}

}  // namespace

std::vector<CodeLine> disassemble(const CodeView& v) {
    const bool image = v.object == nullptr;
    const uint32_t words = v.size / 4;
    const uint32_t words_end = words * 4;
    Names names;
    if (v.object) names = collect_names(*v.object, words_end, v.for_asm);

    std::vector<Decoded> decoded(words);
    std::set<uint32_t> labels;  // positions
    for (uint32_t i = 0; i < words; i++) {
        uint32_t w = load_be32(v.bytes + 4 * i);
        decoded[i] = decode_word(w);
        if (is_branch(decoded[i])) {
            uint32_t t = branch_target(w, 4 * i);
            if (t <= words_end) labels.insert(t);
        }
    }

    std::vector<CodeLine> out;
    auto note = [&](uint32_t pos, std::string text, std::string comment = "") {
        out.push_back(CodeLine{false, v.base + pos, 0, std::move(text), std::move(comment)});
    };
    // Lines that name a position: PROC, .TAG and the branch label.
    auto names_at = [&](uint32_t pos) {
        for (auto [it, end] = names.procs.equal_range(pos); it != end; ++it) note(pos, "PROC " + it->second);
        for (auto [it, end] = names.vars.equal_range(pos); it != end; ++it) note(pos, ".TAG \"" + it->second + "\"");
        if (labels.count(pos)) note(pos, label_name(v.base + pos) + ":");
    };
    // Something other than the pair itself names the second word of a pair.
    auto named = [&](uint32_t pos) {
        return names.procs.count(pos) || names.vars.count(pos) || labels.count(pos) || names.calls.count(pos) ||
               names.seeks.count(pos) || names.fixups.count(pos);
    };

    for (uint32_t i = 0; i < words; i++) {
        const uint32_t pos = 4 * i;
        const uint32_t w = load_be32(v.bytes + pos);
        names_at(pos);
        CodeLine line{true, v.base + pos, 4, "", ""};
        auto call = names.calls.find(pos);
        auto seek = names.seeks.find(pos);
        auto fix = names.fixups.find(pos);
        std::string move;
        if (call != names.calls.end() && (!v.for_asm || w == 0x0C000001u)) {
            line.text = "CALL " + call->second;
            if (w != 0x0C000001u) line.comment = "placeholder " + hex(w, 8);
            out.push_back(line);
            continue;
        }
        if (seek != names.seeks.end() && i + 1 < words && !named(pos + 4) &&
            move_form(w, load_be32(v.bytes + pos + 4), seek->second, &move)) {
            line.text = move;
            line.length = 8;
            out.push_back(line);
            i++;
            continue;
        }
        const Decoded& d = decoded[i];
        bool reachable = !is_branch(d) || branch_target(w, pos) <= words_end;
        if (d.entry && (reachable || !v.for_asm)) {
            line.text = statement(d, w, v.base + pos, image);
            if (!reachable) line.comment = "target outside the code";
        } else {
            if (v.for_asm) line.text = data_statement(w);
            line.comment = d.entry ? "branch outside the code, as data " + hex(w, 8)
                                   : "data " + hex(w, 8) + " '" + printable(v.bytes + pos, 4) + "'";
        }
        // Names the statement cannot carry.
        auto also = [&](const std::string& text) {
            line.comment = line.comment.empty() ? text : line.comment + "; " + text;
        };
        if (call != names.calls.end()) also("CALL " + call->second + " (placeholder kept, no CALLS record)");
        if (seek != names.seeks.end()) also("SEEKS " + seek->second + (v.for_asm ? " (words kept, no SEEKS record)" : ""));
        if (fix != names.fixups.end())
            also("FIXUPS pair to " + hex(fix->second.target, 8) + (v.for_asm ? " (words kept, no FIXUPS entry)" : ""));
        out.push_back(line);
    }
    names_at(words_end);
    if (uint32_t tail = v.size - words_end) {
        CodeLine line{true, v.base + words_end, tail, "", ""};
        uint8_t padded[4] = {0, 0, 0, 0};
        for (uint32_t k = 0; k < tail; k++) padded[k] = v.bytes[words_end + k];
        if (v.for_asm) {
            line.text = data_statement(load_be32(padded));
            line.comment = "last " + std::to_string(tail) + " byte(s), zero-filled to a word";
        } else {
            line.comment = "data, last " + std::to_string(tail) + " byte(s) '" + printable(padded, tail) + "'";
        }
        out.push_back(line);
    }
    return out;
}

std::vector<CodeLine> asm_prologue(const DumpInput& in, uint32_t code_size) {
    std::vector<CodeLine> out;
    auto line = [&](std::string text, std::string comment = "") {
        out.push_back(CodeLine{false, 0, 0, std::move(text), std::move(comment)});
    };
    const uint32_t words_end = code_size / 4 * 4;
    if (in.object_kind == OBJ_KIND_MAIN) line(".MAIN");
    for (int t = 0; t < DT_COUNT; t++) {
        for (const DumpRecord& r : in.tables[t]) {
            const char* table = DUMP_TABLE_NAMES[t];
            if (!asm_name_ok(r)) {
                line("", std::string(table) + " " + shown_name(r.name) + " at " + hex(r.value, 8) +
                            " left out: mixor cannot read the name back");
                continue;
            }
            bool placed = placed_at_position(r, words_end);
            if (t == DT_PROCS && !placed) line("XPROC " + r.name + " " + hex(r.value, 8));
            if (t == DT_VARS && !placed) line("XVAR " + r.name + " " + hex(r.value, 8));
            if ((t == DT_CALLS || t == DT_SEEKS) && (r.value % 4 != 0 || r.value >= words_end))
                line("", std::string(table) + " " + r.name + " at " + hex(r.value, 8) + " left out: no code word there");
        }
    }
    if (!in.fixups.empty())
        line("", std::to_string(in.fixups.size()) + " FIXUPS entries left out: mixor writes none");
    return out;
}
