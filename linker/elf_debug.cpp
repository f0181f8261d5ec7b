// The DWARF sections of the ELF file (--elf): for every object with a line
// table beside it (mixor -g, karvel -g), one compilation unit in
// .debug_info naming its source, its procedures and its variables (each a
// 32-bit word), and its line program in .debug_line, both DWARF version 2.
// Objects without a line table are left to the symbol table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "line_table.h"
#include "linker.h"
#include "objfmt.h"

namespace {

// DWARF numbers used here.
enum : uint8_t {
    TAG_COMPILE_UNIT = 0x11, TAG_BASE_TYPE = 0x24, TAG_SUBPROGRAM = 0x2E, TAG_VARIABLE = 0x34,
    AT_LOCATION = 0x02, AT_NAME = 0x03, AT_BYTE_SIZE = 0x0B, AT_STMT_LIST = 0x10, AT_LOW_PC = 0x11,
    AT_HIGH_PC = 0x12, AT_LANGUAGE = 0x13, AT_COMP_DIR = 0x1B, AT_PRODUCER = 0x25, AT_EXTERNAL = 0x3F,
    AT_ENCODING = 0x3E, AT_TYPE = 0x49,
    FORM_ADDR = 0x01, FORM_DATA2 = 0x05, FORM_DATA4 = 0x06, FORM_STRING = 0x08, FORM_BLOCK1 = 0x0A,
    FORM_DATA1 = 0x0B, FORM_FLAG = 0x0C, FORM_REF4 = 0x13,
    ATE_UNSIGNED = 0x08, OP_ADDR = 0x03,
    LNS_COPY = 1, LNS_ADVANCE_PC = 2, LNS_ADVANCE_LINE = 3, LNE_END_SEQUENCE = 1, LNE_SET_ADDRESS = 2,
};
constexpr uint16_t LANG_C89 = 0x0001;
constexpr uint16_t LANG_MIPS_ASSEMBLER = 0x8001;
// Zero is left out because it is a terminator: it ends the table in .debug_abbrev and a list of
// children in .debug_info.
enum : uint8_t { ABBREV_UNIT = 1, ABBREV_TYPE = 2, ABBREV_PROC = 3, ABBREV_VAR = 4 };

// Appends numbers high byte first, matching the big-endian ELF file. A length not known yet goes
// out as zero and is patched through put32_at.
struct Bytes {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v >> 8), u8(v); }
    void u32(uint32_t v) { u16(v >> 16), u16(v); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 gives AC 02.
    // The do loop makes zero still give one byte.
    void uleb(uint32_t v) {
        do {
            uint8_t byte = v & 0x7F;
            v >>= 7;
            u8(v ? byte | 0x80 : byte);
        } while (v);
    }
    void sleb(int64_t v) {
        for (bool more = true; more;) {
            uint8_t byte = v & 0x7F;
            v >>= 7;
            // Stops once the rest is only sign and bit 6 of this byte already shows that sign. -5
            // ends as 7B, but 64 needs C0 00, because 40 alone would read as -64.
            more = !((v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40)));
            u8(more ? byte | 0x80 : byte);
        }
    }
    void str(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        u8(0);
    }
    void put32_at(size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
    size_t size() const { return b.size(); }
};

// The attributes must keep the order and forms in which compile_unit writes the values, since
// .debug_info holds no markers between them. A change on one side needs the same change on the
// other. All units share this one table.
std::vector<uint8_t> abbreviations() {
    Bytes a;
    auto entry = [&a](uint8_t code, uint8_t tag, bool children, std::initializer_list<std::pair<uint8_t, uint8_t>> attrs) {
        a.uleb(code);
        a.uleb(tag);
        a.u8(children ? 1 : 0);
        for (auto [at, form] : attrs) a.uleb(at), a.uleb(form);
        a.u8(0), a.u8(0);
    };
    entry(ABBREV_UNIT, TAG_COMPILE_UNIT, true,
          {{AT_NAME, FORM_STRING}, {AT_COMP_DIR, FORM_STRING}, {AT_PRODUCER, FORM_STRING},
           {AT_LANGUAGE, FORM_DATA2}, {AT_LOW_PC, FORM_ADDR}, {AT_HIGH_PC, FORM_ADDR}, {AT_STMT_LIST, FORM_DATA4}});
    entry(ABBREV_TYPE, TAG_BASE_TYPE, false, {{AT_NAME, FORM_STRING}, {AT_ENCODING, FORM_DATA1}, {AT_BYTE_SIZE, FORM_DATA1}});
    entry(ABBREV_PROC, TAG_SUBPROGRAM, false,
          {{AT_NAME, FORM_STRING}, {AT_EXTERNAL, FORM_FLAG}, {AT_LOW_PC, FORM_ADDR}, {AT_HIGH_PC, FORM_ADDR}});
    entry(ABBREV_VAR, TAG_VARIABLE, false,
          {{AT_NAME, FORM_STRING}, {AT_TYPE, FORM_REF4}, {AT_EXTERNAL, FORM_FLAG}, {AT_LOCATION, FORM_BLOCK1}});
    a.u8(0);
    return a.b;
}

// The line program of one object at run address start: its rows, then the
// end of the sequence at the object's end.
void line_program(Bytes& out, const LineTable& t, uint32_t start, uint32_t end) {
    // Neither length counts its own field, hence the 4 subtracted when each is patched.
    size_t length_at = out.size();
    out.u32(0);  // unit length, filled in below
    out.u16(2);  // version
    size_t header_at = out.size();
    out.u32(0);  // header length
    out.u8(1);   // minimum instruction length: positions count in bytes
    out.u8(1);   // default is_stmt
    out.u8(static_cast<uint8_t>(-5));  // line base
    out.u8(14);  // line range
    out.u8(13);  // opcode base
    for (uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) out.u8(n);
    out.u8(0);  // no include directories: the file name is absolute
    out.str(t.source);
    out.uleb(0), out.uleb(0), out.uleb(0);
    out.u8(0);
    out.put32_at(header_at, static_cast<uint32_t>(out.size() - header_at - 4));

    // An extended opcode is a zero, the length of what follows, then the opcode; 5 is the opcode
    // byte plus a four-byte address.
    out.u8(0), out.uleb(5), out.u8(LNE_SET_ADDRESS), out.u32(start);
    uint32_t address = start, line = 1;
    for (const LineRow& r : t.rows) {
        if (start + r.code_pos > address) out.u8(LNS_ADVANCE_PC), out.uleb(start + r.code_pos - address);
        if (r.line != line) out.u8(LNS_ADVANCE_LINE), out.sleb(static_cast<int64_t>(r.line) - line);
        out.u8(LNS_COPY);
        address = start + r.code_pos;
        line = r.line;
    }
    // The end of the sequence carries the first address past the code, so the last row's range
    // reaches the object's end.
    if (end > address) out.u8(LNS_ADVANCE_PC), out.uleb(end - address);
    out.u8(0), out.uleb(1), out.u8(LNE_END_SEQUENCE);
    out.put32_at(length_at, static_cast<uint32_t>(out.size() - length_at - 4));
}

// Procedure ends as the symbol table has them: the next procedure or
// variable, or the object's end.
uint32_t procedure_end(const std::vector<uint32_t>& starts, uint32_t address, uint32_t object_end) {
    // Needs starts sorted. upper_bound passes over symbols at the same address, so a procedure
    // sharing its start with another does not come out empty: starts 100, 100, 140 and address 100
    // give 140, if the object reaches that far.
    auto next = std::upper_bound(starts.begin(), starts.end(), address);
    return next != starts.end() && *next < object_end ? *next : object_end;
}

void compile_unit(Bytes& info, size_t object, const LineTable& t, uint32_t line_offset,
                  const std::vector<uint32_t>& starts) {
    const MapObject& o = linker.map_objects[object];
    uint32_t start = IMAGE_BASE + o.base, end = start + o.size;
    size_t unit_at = info.size();
    info.u32(0);  // unit length
    info.u16(2);  // version
    info.u32(0);  // abbreviations at offset 0
    info.u8(4);   // address size
    // A source with no slash, or with only a leading one, leaves dir empty; "/" is written then.
    std::string dir = t.source.substr(0, t.source.rfind('/') == std::string::npos ? 0 : t.source.rfind('/'));
    info.uleb(ABBREV_UNIT);
    info.str(t.source);
    info.str(dir.empty() ? "/" : dir);
    info.str(t.language == "c" ? "karvel -g" : "mixor -g");
    info.u16(t.language == "c" ? LANG_C89 : LANG_MIPS_ASSEMBLER);
    info.u32(start);
    info.u32(end);
    info.u32(line_offset);
    // A FORM_REF4 value counts from the start of its own unit, so the offset is taken relative to
    // unit_at, right before the type entry is written.
    uint32_t type_offset = static_cast<uint32_t>(info.size() - unit_at);
    info.uleb(ABBREV_TYPE);
    info.str("u32");
    info.u8(ATE_UNSIGNED);
    info.u8(4);
    for (const MapSymbol& s : linker.map_symbols) {
        // Absolute values name no place in the object, so they get no entry.
        if (s.object != object || s.kind == 'A') continue;
        if (!s.variable) {
            info.uleb(ABBREV_PROC);
            info.str(s.name);
            info.u8(1);
            info.u32(s.address);
            info.u32(procedure_end(starts, s.address, end));
        } else {
            info.uleb(ABBREV_VAR);
            info.str(s.name);
            info.u32(type_offset);
            info.u8(1);
            // The block is 5 bytes long: the opcode and a four-byte address.
            info.u8(5), info.u8(OP_ADDR), info.u32(s.address);
        }
    }
    info.u8(0);  // end of the unit's children
    info.put32_at(unit_at, static_cast<uint32_t>(info.size() - unit_at - 4));
}

// The check value of an object file's code, read again from the file; false
// when it cannot be read.
bool object_code_check(const std::string& path, uint32_t* size, uint32_t* check) {
    // The link records and fixups are read only to move the file position on to the code; their
    // values are dropped. Each step depends on ok, so nothing more is read after a failure, yet
    // the file is still closed.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t kind;
    bool ok = read_kind(f, &kind);
    for (int table = 0; ok && table < 4; table++) {
        uint16_t count;
        ok = read_count(f, &count);
        for (uint16_t i = 0; ok && i < count; i++) {
            char name[OBJ_NAME_MAX + 1];
            uint32_t value;
            bool terminated;
            ok = read_link_record(f, name, &value, &terminated);
        }
    }
    uint16_t fixups = 0;
    ok = ok && read_count(f, &fixups);
    for (uint16_t i = 0; ok && i < fixups; i++) {
        uint32_t position, target;
        ok = read_fixup(f, &position, &target);
    }
    uint32_t length = 0;
    // The 64 MiB limit keeps a damaged length from causing a huge allocation on the next line.
    ok = ok && read_code_length(f, &length) && length < (64u << 20);
    std::vector<uint8_t> code(ok ? length : 0);
    ok = ok && read_bytes(f, code.data(), length);
    std::fclose(f);
    if (!ok) return false;
    *size = length;
    *check = code_check_value(code.data(), code.size());
    return true;
}

}  // namespace

void collect_debug_sections(DebugSections* debug) {
    Bytes info, line;
    std::vector<uint32_t> starts;
    // Starts of all objects go in, but no absolute values, which could cut a procedure short where
    // no symbol lies.
    for (const MapSymbol& s : linker.map_symbols)
        if (s.kind != 'A') starts.push_back(s.address);
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < linker.map_objects.size(); i++) {
        const MapObject& o = linker.map_objects[i];
        std::string path = line_table_path(o.path.c_str());
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) continue;  // translated without -g: symbols only
        std::fclose(probe);
        // Noted before the table is read, so that write_elf_file refuses to overwrite even a table
        // that is rejected below.
        debug->inputs.push_back(path);
        LineTable t;
        std::string why;
        uint32_t size = 0, check = 0;
        if (!read_line_table(path.c_str(), &t, &why)) {
            diag(path.c_str(), 0, DIAG_WARNING, "%s; the ELF file has no lines for %s", why.c_str(), o.path.c_str());
            continue;
        }
        if (!object_code_check(o.path, &size, &check) || size != t.code_size || check != t.code_check) {
            diag(path.c_str(), 0, DIAG_WARNING,
                 "the line table was written for other code than %s's (left over from an earlier build?); the ELF "
                 "file has no lines for it",
                 o.path.c_str());
            continue;
        }
        // compile_unit has to come first: line.size() is at this point the offset where
        // line_program will begin this object's program.
        compile_unit(info, i, t, static_cast<uint32_t>(line.size()), starts);
        line_program(line, t, IMAGE_BASE + o.base, IMAGE_BASE + o.base + o.size);
    }
    // Without a single unit no section is added, not even the abbreviations.
    if (info.size() == 0) return;
    debug->sections.push_back(DebugSection{".debug_info", info.b});
    debug->sections.push_back(DebugSection{".debug_abbrev", abbreviations()});
    debug->sections.push_back(DebugSection{".debug_line", line.b});
}
