#include "compile_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    bool ok = true;
    uint32_t number(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; i++) {
            if (at >= b.size()) {
                ok = false;
                return 0;
            }
            v = v << 8 | b[at++];
        }
        return v;
    }
    std::vector<LinkRecord> table() {
        std::vector<LinkRecord> out;
        uint32_t n = number(2);
        for (uint32_t i = 0; i < n && ok; i++) {
            LinkRecord r;
            for (int k = 0; k < 32; k++) {
                if (at >= b.size()) {
                    ok = false;
                    break;
                }
                uint8_t c = b[at++];
                if (c == 0) break;
                r.name += static_cast<char>(c);
            }
            r.value = number(4);
            out.push_back(r);
        }
        return out;
    }
};

}  // namespace

ObjectFile parse_object(const std::vector<uint8_t>& bytes) {
    ObjectFile o;
    Reader r{bytes};
    o.kind = static_cast<uint8_t>(r.number(1));
    o.procs = r.table();
    o.calls = r.table();
    o.vars = r.table();
    o.seeks = r.table();
    uint32_t n = r.number(2);
    for (uint32_t i = 0; i < n && r.ok; i++) {
        uint32_t p = r.number(4);
        uint32_t t = r.number(4);
        o.fixups.push_back({p, t});
    }
    uint32_t length = r.number(4);
    if (r.ok && r.at + length == bytes.size()) {
        o.code.assign(bytes.begin() + static_cast<long>(r.at), bytes.end());
        o.valid = true;
    }
    return o;
}

Compiled compile_text(const std::string& dir, const std::string& source) {
    std::string d = scratch_dir(dir);
    write_text(d + "/SRC.C", source);
    ToolResult t = run_tool(tool_path("karvel"), {"SRC.C", "OUT.OBJ"}, d, true);
    Compiled c{t.status, t.output, file_exists(d + "/OUT.OBJ"), {}, {}, t.errors};
    if (c.written) {
        c.bytes = read_file(d + "/OUT.OBJ");
        c.object = parse_object(c.bytes);
    }
    return c;
}

std::string console(const std::string& messages, int labels, int gotos, int lines, int errors, int warnings) {
    return "KARVEL Ver 1.00\nProcessing Code:" + messages + "\nProcessed " + std::to_string(labels) + " Labels & " +
           std::to_string(gotos) + " gotos\nCompiled:\n\t" + std::to_string(lines) + " line(s)\n\t" +
           std::to_string(warnings) + " warning(s)\n\t" + std::to_string(errors) + " error(s)\n";
}

std::vector<uint32_t> words_of(const std::vector<uint8_t>& code, size_t begin, size_t end) {
    std::vector<uint32_t> w;
    for (size_t at = begin; at + 4 <= end && at + 4 <= code.size(); at += 4) w.push_back(word_at(code, at));
    return w;
}

std::vector<uint32_t> last_body(const Compiled& c) {
    const ObjectFile& o = c.object;
    if (o.procs.empty()) return {};
    size_t at = o.procs.back().value;
    while (at + 4 <= o.code.size() && word_at(o.code, at) != 0xAFB00020) at += 4;
    size_t begin = at + 4;
    size_t end = begin;
    while (end + 4 <= o.code.size() && word_at(o.code, end) != 0x8FBF0024) end += 4;
    return words_of(o.code, begin, end);
}

bool gnu_tools_available() {
    return std::system("mips-linux-gnu-as --version >/dev/null 2>&1") == 0 &&
           std::system("mips-linux-gnu-objcopy --version >/dev/null 2>&1") == 0;
}

bool gnu_assemble(const std::string& text, std::vector<uint32_t>* words, std::string* diagnostics) {
    std::string d = scratch_dir("gnu_as_" + std::to_string(std::hash<std::string>{}(text)));
    // A sentinel word marks the end: the section may be padded behind it.
    write_text(d + "/in.s", ".set noreorder\n.set noat\n" + text + "\n.word 0x7A7A7A7A\n");
    ToolResult as = run_tool("/usr/bin/mips-linux-gnu-as", {"-march=vr4300", "-EB", "in.s", "-o", "in.o"}, d);
    if (as.status != 0) {
        *diagnostics = as.output;
        return false;
    }
    ToolResult cp = run_tool("/usr/bin/mips-linux-gnu-objcopy", {"-O", "binary", "-j", ".text", "in.o", "in.bin"}, d);
    if (cp.status != 0) {
        *diagnostics = cp.output;
        return false;
    }
    std::vector<uint8_t> bin = read_file(d + "/in.bin");
    words->clear();
    for (size_t at = 0; at + 4 <= bin.size(); at += 4) {
        uint32_t w = word_at(bin, at);
        if (w == 0x7A7A7A7A) return true;
        words->push_back(w);
    }
    *diagnostics = "no end marker in the assembled words";
    return false;
}

std::string hex_words(const std::vector<uint32_t>& words) {
    std::string s;
    char buf[12];
    for (uint32_t w : words) {
        std::snprintf(buf, sizeof buf, "%08X ", w);
        s += buf;
    }
    return s;
}
