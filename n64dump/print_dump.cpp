// The printed report: an object's kind and tables, an image's header, and
// the code as laid out by disassemble(); or, for --asm, only the source.
#include <cstdio>

#include "dump.h"
#include "objfmt.h"

namespace {

const char* const ORDER_NAMES[] = {"object", "V64", "Z64", "N64"};

void print_dump_lines(const std::vector<CodeLine>& lines, const uint8_t* bytes, uint32_t base) {
    for (const CodeLine& l : lines) {
        std::string tail = l.comment.empty() ? "" : (l.text.empty() ? "; " : "  ; ") + l.comment;
        if (!l.code) {
            std::printf("%20s%s%s\n", "", l.text.c_str(), tail.c_str());
            continue;
        }
        const uint8_t* p = bytes + (l.address - base);
        if (l.length < 4) {
            std::string shown;
            for (uint32_t k = 0; k < l.length; k++) {
                char b[4];
                std::snprintf(b, sizeof b, "%02X", p[k]);
                shown += b;
            }
            std::printf("%08X  %-8s  %s%s\n", l.address, shown.c_str(), l.text.c_str(), tail.c_str());
            continue;
        }
        std::printf("%08X  %08X  %s%s\n", l.address, load_be32(p), l.text.c_str(), tail.c_str());
        for (uint32_t k = 4; k < l.length; k += 4) std::printf("%08X  %08X\n", l.address + k, load_be32(p + k));
    }
}

void print_asm_lines(const std::vector<CodeLine>& lines) {
    for (const CodeLine& l : lines) {
        if (l.text.empty()) {
            std::printf("; %s\n", l.comment.c_str());
            continue;
        }
        bool label = !l.code && l.text.back() == ':';
        std::printf("%s%s%s%s\n", label ? "" : "        ", l.text.c_str(), l.comment.empty() ? "" : "  ; ",
                    l.comment.c_str());
    }
}

uint32_t header_word(const DumpInput& in, uint32_t offset) { return load_be32(in.bytes.data() + offset); }

}  // namespace

uint32_t image_code_end(const DumpInput& in) {
    uint32_t end = static_cast<uint32_t>(in.bytes.size());
    while (end > CART_CODE_OFFSET && in.bytes[end - 1] == 0xFF) end--;
    // Whole words, as the code was written.
    uint32_t rounded = CART_CODE_OFFSET + (end - CART_CODE_OFFSET + 3) / 4 * 4;
    return rounded < in.bytes.size() ? rounded : static_cast<uint32_t>(in.bytes.size());
}

void print_object(const char* path, const DumpInput& in) {
    std::printf("%s: object file, %s\n", path, in.object_kind == OBJ_KIND_MAIN ? "MAIN" : "SUB");
    for (int t = 0; t < DT_COUNT; t++) {
        std::printf("%s %zu\n", DUMP_TABLE_NAMES[t], in.tables[t].size());
        for (const DumpRecord& r : in.tables[t])
            std::printf("    %08X %s%s\n", r.value, shown_name(r.name).c_str(), r.terminated ? "" : " (no NUL within 32 bytes)");
    }
    std::printf("FIXUPS %zu\n", in.fixups.size());
    for (const DumpFixup& x : in.fixups) std::printf("    %08X %08X\n", x.position, x.target);
    std::printf("code %zu bytes\n", in.bytes.size());
    if (in.extra_bytes) std::printf("%llu bytes after the code, not read by the linker\n",
                                    static_cast<unsigned long long>(in.extra_bytes));
    std::printf("\n");
    CodeView v{in.bytes.data(), static_cast<uint32_t>(in.bytes.size()), 0, &in, false};
    print_dump_lines(disassemble(v), in.bytes.data(), 0);
}

void print_image(const char* path, const DumpInput& in) {
    std::printf("%s: cartridge image, %s byte order, %llu bytes\n", path, ORDER_NAMES[in.kind],
                static_cast<unsigned long long>(in.file_size));
    std::printf("header\n");
    std::printf("    first word    %08X\n", header_word(in, 0x00));
    std::printf("    clock rate    %08X\n", header_word(in, 0x04));
    std::printf("    boot address  %08X\n", header_word(in, 0x08));
    std::printf("    release       %08X\n", header_word(in, 0x0C));
    // A console starts only an image whose header holds the checksums of
    // its code: a wrong one is marked, with the value sumtik would write.
    const uint32_t right_words[2] = {in.checksums.crc1, in.checksums.crc2};
    for (int i = 0; i < 2; i++) {
        uint32_t held = header_word(in, 0x10 + 4 * i);
        std::printf("    checksum %d    %08X", i + 1, held);
        if (held != right_words[i]) std::printf(" (wrong: sumtik writes %08X)", right_words[i]);
        std::printf("\n");
    }
    std::string name;
    for (uint32_t i = 0x20; i < 0x34; i++) {
        uint8_t c = in.bytes[i];
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    std::printf("    name          \"%s\"\n", name.c_str());
    const uint32_t end = image_code_end(in);
    const uint32_t size = end - CART_CODE_OFFSET;
    std::printf("code %lu bytes at %08X from cartridge offset 0x1000", static_cast<unsigned long>(size),
                CART_RUN_ADDRESS);
    if (end < in.bytes.size()) std::printf(", then 0xFF to the end");
    std::printf("\n");
    if (in.extra_bytes) std::printf("%llu bytes at the end do not fill a %s unit and are left out\n",
                                    static_cast<unsigned long long>(in.extra_bytes), ORDER_NAMES[in.kind]);
    std::printf("\n");
    const uint8_t* code = in.bytes.data() + CART_CODE_OFFSET;
    CodeView v{code, size, CART_RUN_ADDRESS, nullptr, false};
    print_dump_lines(disassemble(v), code, CART_RUN_ADDRESS);
}

void print_asm(const char* path, const DumpInput& in) {
    (void)path;
    std::vector<CodeLine> lines;
    if (in.kind == INPUT_OBJECT) {
        lines = asm_prologue(in, static_cast<uint32_t>(in.bytes.size()));
        CodeView v{in.bytes.data(), static_cast<uint32_t>(in.bytes.size()), 0, &in, true};
        std::vector<CodeLine> code = disassemble(v);
        lines.insert(lines.end(), code.begin(), code.end());
    } else {
        uint32_t end = image_code_end(in);
        CodeView v{in.bytes.data() + CART_CODE_OFFSET, end - CART_CODE_OFFSET, CART_RUN_ADDRESS, nullptr, true};
        lines = disassemble(v);
    }
    std::printf("; source for mixor, written by n64dump\n");
    print_asm_lines(lines);
}
