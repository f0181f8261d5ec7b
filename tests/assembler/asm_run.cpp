#include "asm_run.h"

#include "tool_run.h"

AsmRun assemble(const std::string& test, const std::string& source,
                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    std::string dir = scratch_dir("asm_" + test);
    for (const auto& f : files) write_file(dir + "/" + f.first, f.second);
    write_text(dir + "/src.asm", source);
    ToolResult r = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir, true);
    AsmRun run{r.status, r.output, r.errors, file_exists(dir + "/out.obj"), {}};
    if (run.wrote) run.obj = read_file(dir + "/out.obj");
    return run;
}

ObjView parse_obj(const std::vector<uint8_t>& b) {
    ObjView v;
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= b.size(); };
    auto u16 = [&]() {
        uint16_t x = static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
        at += 2;
        return x;
    };
    auto u32 = [&]() {
        uint32_t x = word_at(b, at);
        at += 4;
        return x;
    };
    if (!need(1)) return v;
    v.kind = b[at++];
    std::vector<ObjRecord>* tables[] = {&v.procs, &v.calls, &v.vars, &v.seeks};
    for (auto* t : tables) {
        if (!need(2)) return v;
        uint16_t n = u16();
        for (uint16_t i = 0; i < n; i++) {
            std::string name;
            while (need(1) && b[at] != 0 && name.size() < 32) name.push_back(static_cast<char>(b[at++]));
            if (!need(1) || b[at] != 0) return v;
            at++;
            if (!need(4)) return v;
            t->push_back({name, u32()});
        }
    }
    if (!need(2)) return v;
    v.fixups = u16();
    if (!need(8u * v.fixups)) return v;
    at += 8u * v.fixups;
    if (!need(4)) return v;
    uint32_t len = u32();
    if (!need(len)) return v;
    v.code.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
    at += len;
    v.ok = at == b.size();
    return v;
}

std::vector<uint32_t> code_words(const std::vector<uint8_t>& code) {
    std::vector<uint32_t> w;
    for (size_t i = 0; i + 4 <= code.size(); i += 4) w.push_back(word_at(code, i));
    return w;
}

std::string console_head() {
    return "MIXOR Ver 1.00\n~~(111 Instructions)~~\nLoading src.asm:Done\nProcessing EQUS:";
}
