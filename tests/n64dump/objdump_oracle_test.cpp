// The disassembly checked against GNU objdump for the VR4300: one word of
// every instruction of the assembler's table, printed by both, compared by
// mnemonic and operand values (objdump's register names mapped to numbers).
#include <gtest/gtest.h>
#include <map>
#include <sstream>

#include "asm_state.h"
#include "object_fixture.h"
#include "tool_run.h"

namespace {

struct Insn {
    std::string mnemonic;
    std::vector<uint32_t> operands;
    bool operator==(const Insn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Insn& i) {
    os << i.mnemonic;
    for (uint32_t v : i.operands) os << " 0x" << std::hex << v << std::dec;
    return os;
}

const std::map<std::string, uint32_t>& gnu_registers() {
    static const std::map<std::string, uint32_t> names = [] {
        const char* list[] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                              "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                              "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};
        std::map<std::string, uint32_t> m;
        for (uint32_t i = 0; i < 32; i++) m[list[i]] = i;
        m["fp"] = 30;
        return m;
    }();
    return names;
}

// Mnemonic in lower case and every operand as a number: registers by
// number, "L_XXXXXXXX" labels by their address; immediates and offsets by
// their low 16 bits (objdump prints them signed) and jump targets by the 28
// bits the word holds.
Insn normalise(const std::string& mnemonic, const std::string& operands) {
    Insn insn;
    for (char c : mnemonic) insn.mnemonic += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        uint32_t v;
        auto reg = gnu_registers().find(token);
        if (reg != gnu_registers().end()) v = reg->second;
        else if (token[0] == '$') v = static_cast<uint32_t>(std::stoul(token.substr(1)));
        else if (token.rfind("L_", 0) == 0) v = static_cast<uint32_t>(std::stoul(token.substr(2), nullptr, 16));
        else v = static_cast<uint32_t>(std::stoll(token, nullptr, 0));
        bool jump = insn.mnemonic == "j" || insn.mnemonic == "jal";
        insn.operands.push_back(jump ? v & 0x0FFFFFFFu : v & 0xFFFFu);
        token.clear();
    };
    for (char c : operands) {
        if (c == ',' || c == '(' || c == ')' || c == ' ' || c == '\t') flush();
        else token += c;
    }
    flush();
    // objdump names the unused destination of the divisions: register 0.
    bool division = insn.mnemonic.find("div") != std::string::npos;
    if (division && insn.operands.size() == 3 && insn.operands[0] == 0) insn.operands.erase(insn.operands.begin());
    return insn;
}

}  // namespace

TEST(N64DumpObjdumpOracle, EveryInstructionOfTheTableAgreesWithObjdump) {
    std::string objdump = find_on_path("mips-linux-gnu-objdump");
    if (objdump.empty()) GTEST_SKIP() << "mips-linux-gnu-objdump not installed";

    // Operands that are all different and not 0, so objdump shows no alias
    // (move, li, beqz, b, bal, neg, not ...).
    assembler.instruction_count = 0;
    build_instruction_table();
    std::vector<uint32_t> words;
    std::vector<std::string> names;
    for (int i = 0; i < assembler.instruction_count; i++) {
        const InstructionEntry& e = assembler.instruction_table[i];
        if (e.cls > 14) continue;
        uint32_t pos = static_cast<uint32_t>(words.size()) * 4;
        uint32_t w = instruction_word(e.cls, e.value, 9, 10, 11);
        if (e.cls == 1 || e.cls == 4) w = instruction_word(e.cls, e.value, 9, e.cls == 4 ? 0x8123 : 10, 0xFFF0);
        if (e.cls == 3) w = instruction_word(e.cls, e.value, 9, 0xFFFC, 29);
        if (e.cls == 13) w = instruction_word(e.cls, e.value, 0x00201000, 0, 0);
        if (e.cls == 2 || e.cls == 5 || e.cls == 6) w |= (pos % 8 == 0) ? 0x0001u : 0xFFFFu;  // forward and back
        words.push_back(w);
        names.push_back(e.name);
    }

    std::string dir = scratch_dir("n64dump/objdump");
    write_file(dir + "/w.bin", code_words(words));
    ObjectFixture obj;
    obj.code = code_words(words);
    write_object(dir + "/w.obj", obj);
    ToolResult gnu = run_tool(objdump, {"-D", "-b", "binary", "-m", "mips:4300", "-EB", "w.bin"}, dir);
    ASSERT_EQ(gnu.status, 0) << gnu.output;
    ToolResult ours = run_tool(tool_path("n64dump"), {"w.obj"}, dir);
    ASSERT_EQ(ours.status, 0) << ours.output;

    // objdump: "   4:\t0085001a \tdiv\tzero,a0,a1"; n64dump: "00000004  0085001A  DIV 4,5".
    std::map<uint32_t, Insn> theirs, mine;
    std::istringstream g(gnu.output);
    for (std::string line; std::getline(g, line);) {
        size_t colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        std::vector<std::string> cols;
        std::stringstream cs(line.substr(colon + 2));
        for (std::string c; std::getline(cs, c, '\t');) cols.push_back(c);
        if (cols.size() < 2) continue;
        uint32_t pos = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        theirs[pos] = normalise(cols[1], cols.size() > 2 ? cols[2] : "");
    }
    std::istringstream o(ours.output);
    for (std::string line; std::getline(o, line);) {
        if (line.size() < 21 || line[8] != ' ' || line[0] == ' ') continue;
        uint32_t pos = static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16));
        if (pos >= 0x80000000u) continue;
        std::string text = line.substr(20);
        size_t space = text.find(' ');
        mine[pos] = normalise(text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1));
    }
    for (size_t i = 0; i < words.size(); i++) {
        uint32_t pos = static_cast<uint32_t>(i) * 4;
        ASSERT_TRUE(theirs.count(pos) && mine.count(pos)) << names[i];
        EXPECT_EQ(mine[pos], theirs[pos]) << names[i] << std::hex << " word 0x" << words[i];
    }
}
