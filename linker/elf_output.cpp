// The ELF file for debuggers and binutils (--elf): the linked image as one
// loadable section at its run addresses, a symbol table of every procedure
// and variable, and the DWARF sections that line tables give (elf_debug.cpp).
// Written through elfutils' libelf into a memory file first, so the output
// goes through the same temporary-file-and-rename as the image and the map,
// and a pipe or a device works as an output too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "linker.h"
#include "output_file.h"

#if VANTOR_HAS_LIBELF
#include <gelf.h>
#include <libelf.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint32_t MIPS_ARCH_3 = 0x20000000;  // EF_MIPS_ARCH_3: the R4300's instruction set
constexpr uint32_t MIPS_ABI_O32 = 0x00001000; // EF_MIPS_ABI_O32: 32-bit pointers and stack slots

// A string table under construction: offset 0 is the empty name.
struct StringTable {
    std::string bytes{'\0'};
    uint32_t add(const std::string& s) {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes += s;
        bytes += '\0';
        return at;
    }
};

// One symbol before it is written: locals must come before globals.
struct PendingSymbol {
    std::string name;
    uint32_t value, size;
    unsigned char bind, type;
    bool absolute;
};

std::vector<uint8_t> image_bytes() {
    std::vector<uint8_t> bytes(linker.image_size);
    for (uint32_t pos = 0; pos < linker.image_size;) {
        uint32_t n = std::min<uint32_t>(0x4000 - (pos & 0x3FFF), linker.image_size - pos);
        const uint8_t* at = image_at(pos);
        if (at) std::memcpy(bytes.data() + pos, at, n);
        pos += n;
    }
    return bytes;
}

// Procedures reach up to the next procedure or variable of the image, or
// the end of their own object; variables are one word.
std::vector<PendingSymbol> collect_symbols() {
    std::vector<uint32_t> starts;
    for (const MapSymbol& s : linker.map_symbols)
        if (s.kind != 'A') starts.push_back(s.address);
    std::sort(starts.begin(), starts.end());
    std::vector<PendingSymbol> symbols;
    symbols.push_back({"_start", IMAGE_BASE, STUB_SIZE, STB_LOCAL, STT_FUNC, false});
    std::vector<bool> shadowed = shadowed_map_symbols();
    for (size_t i = 0; i < linker.map_symbols.size(); i++) {
        const MapSymbol& s = linker.map_symbols[i];
        PendingSymbol p{s.name, s.address, 4, static_cast<unsigned char>(shadowed[i] ? STB_LOCAL : STB_GLOBAL),
                        static_cast<unsigned char>(s.variable ? STT_OBJECT : STT_FUNC), s.kind == 'A'};
        if (!s.variable) {
            const MapObject& o = linker.map_objects[s.object];
            uint32_t end = IMAGE_BASE + o.base + o.size;
            auto next = std::upper_bound(starts.begin(), starts.end(), s.address);
            if (next != starts.end() && *next < end) end = *next;
            p.size = p.absolute || end < s.address ? 0 : end - s.address;
        }
        symbols.push_back(p);
    }
    std::stable_partition(symbols.begin(), symbols.end(),
                          [](const PendingSymbol& p) { return p.bind == STB_LOCAL; });
    return symbols;
}

Elf_Scn* add_section(Elf* elf, uint32_t name, uint32_t type, uint32_t flags, uint32_t address, const void* bytes,
                     size_t size, uint32_t align, uint32_t entry_size) {
    Elf_Scn* scn = elf_newscn(elf);
    if (!scn) return nullptr;
    Elf_Data* data = elf_newdata(scn);
    if (!data) return nullptr;
    data->d_buf = const_cast<void*>(bytes);
    data->d_size = size;
    data->d_type = ELF_T_BYTE;
    data->d_align = align;
    GElf_Shdr shdr;
    if (!gelf_getshdr(scn, &shdr)) return nullptr;
    shdr.sh_name = name;
    shdr.sh_type = type;
    shdr.sh_flags = flags;
    shdr.sh_addr = address;
    shdr.sh_addralign = align;
    shdr.sh_entsize = entry_size;
    return gelf_update_shdr(scn, &shdr) ? scn : nullptr;
}

// The 16-byte ELF32 symbol in big-endian order (the table is kept as bytes
// so that libelf needs no conversion of its own).
void put_symbol(std::vector<uint8_t>& out, uint32_t name, uint32_t value, uint32_t size, unsigned char info,
                uint16_t section) {
    auto word = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    word(name);
    word(value);
    word(size);
    out.push_back(info);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(section >> 8));
    out.push_back(static_cast<uint8_t>(section));
}

// Builds the whole file in the memory file fd; false when libelf fails.
bool build_elf(int fd, const std::vector<uint8_t>& image, const DebugSections& debug) {
    Elf* elf = elf_begin(fd, ELF_C_WRITE, nullptr);
    if (!elf) return false;
    bool ok = false;
    do {
        if (!gelf_newehdr(elf, ELFCLASS32) || !gelf_newphdr(elf, 1)) break;
        GElf_Ehdr ehdr;
        if (!gelf_getehdr(elf, &ehdr)) break;
        ehdr.e_ident[EI_DATA] = ELFDATA2MSB;
        ehdr.e_ident[EI_OSABI] = ELFOSABI_NONE;
        ehdr.e_type = ET_EXEC;
        ehdr.e_machine = EM_MIPS;
        ehdr.e_version = EV_CURRENT;
        ehdr.e_entry = IMAGE_BASE;
        ehdr.e_flags = MIPS_ARCH_3 | MIPS_ABI_O32;

        StringTable section_names;
        StringTable names;
        uint32_t text_name = section_names.add(".text");
        Elf_Scn* text = add_section(elf, text_name, SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR | SHF_WRITE, IMAGE_BASE,
                                    image.data(), image.size(), 4, 0);
        if (!text) break;
        const uint16_t text_index = static_cast<uint16_t>(elf_ndxscn(text));

        std::vector<PendingSymbol> symbols = collect_symbols();
        std::vector<uint8_t> symtab(16, 0);  // symbol 0 is the null symbol
        uint32_t first_global = 1;
        for (const PendingSymbol& p : symbols) {
            uint16_t section = p.absolute ? SHN_ABS : text_index;
            put_symbol(symtab, names.add(p.name), p.value, p.size, static_cast<unsigned char>(GELF_ST_INFO(p.bind, p.type)),
                       section);
            if (p.bind == STB_LOCAL) first_global++;
        }
        bool sections_ok = true;
        for (const DebugSection& d : debug.sections)
            sections_ok = sections_ok && add_section(elf, section_names.add(d.name), SHT_PROGBITS, 0, 0,
                                                     d.bytes.data(), d.bytes.size(), 1, 0);
        if (!sections_ok) break;
        uint32_t symtab_name = section_names.add(".symtab");
        uint32_t strtab_name = section_names.add(".strtab");
        uint32_t shstrtab_name = section_names.add(".shstrtab");
        Elf_Scn* symscn = add_section(elf, symtab_name, SHT_SYMTAB, 0, 0, symtab.data(), symtab.size(), 4, 16);
        Elf_Scn* strscn = add_section(elf, strtab_name, SHT_STRTAB, 0, 0, names.bytes.data(), names.bytes.size(), 1, 0);
        Elf_Scn* shstrscn = add_section(elf, shstrtab_name, SHT_STRTAB, 0, 0, section_names.bytes.data(),
                                        section_names.bytes.size(), 1, 0);
        if (!symscn || !strscn || !shstrscn) break;
        GElf_Shdr shdr;
        if (!gelf_getshdr(symscn, &shdr)) break;
        shdr.sh_link = static_cast<uint32_t>(elf_ndxscn(strscn));
        shdr.sh_info = first_global;
        if (!gelf_update_shdr(symscn, &shdr)) break;
        ehdr.e_shstrndx = static_cast<uint16_t>(elf_ndxscn(shstrscn));
        if (!gelf_update_ehdr(elf, &ehdr)) break;

        // The program header needs the section's file offset, which the
        // layout pass gives.
        if (elf_update(elf, ELF_C_NULL) < 0) break;
        if (!gelf_getshdr(text, &shdr)) break;
        GElf_Phdr phdr{};
        phdr.p_type = PT_LOAD;
        phdr.p_offset = shdr.sh_offset;
        phdr.p_vaddr = phdr.p_paddr = IMAGE_BASE;
        phdr.p_filesz = phdr.p_memsz = image.size();
        phdr.p_flags = PF_R | PF_W | PF_X;
        phdr.p_align = 4;
        if (!gelf_update_phdr(elf, 0, &phdr)) break;
        ok = elf_update(elf, ELF_C_WRITE) >= 0;
    } while (false);
    elf_end(elf);
    return ok;
}

}  // namespace

bool write_elf_file(const char* path) {
    // The line tables are known only now, once the objects are loaded.
    DebugSections debug;
    collect_debug_sections(&debug);
    bool clash = false;
    for (const std::string& input : debug.inputs) clash = clash || same_file(path, input.c_str());
    if (clash) {
        diag(path, 0, DIAG_ERROR, "the ELF file would replace an input or the image; nothing written");
        return false;
    }
    if (elf_version(EV_CURRENT) == EV_NONE) {
        diag(path, 0, DIAG_ERROR, "cannot create the ELF file: libelf does not start; nothing written");
        return false;
    }
    std::vector<uint8_t> image = image_bytes();
    int fd = memfd_create("vantor-elf", 0);
    bool built = fd >= 0 && build_elf(fd, image, debug);
    std::vector<uint8_t> bytes;
    if (built) {
        off_t size = lseek(fd, 0, SEEK_END);
        bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
        built = size > 0 && pread(fd, bytes.data(), bytes.size(), 0) == size;
    }
    if (fd >= 0) close(fd);
    if (!built) {
        diag(path, 0, DIAG_ERROR, "cannot create the ELF file: %s; nothing written", elf_errmsg(-1) ? elf_errmsg(-1) : "libelf failed");
        return false;
    }
    FILE* f = output_open(path);
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot create the ELF file; nothing written");
        return false;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    if (!output_close(f)) {
        diag(path, 0, DIAG_ERROR, "cannot write the ELF file; nothing written");
        return false;
    }
    return true;
}

#else

bool write_elf_file(const char* path) {
    diag(path, 0, DIAG_ERROR, "this vantor was built without libelf: --elf is not available");
    return false;
}

#endif
