// Encodings checked against GNU as for the VR4300: one table of statements
// in this assembler's syntax and in GNU syntax, both assembled, compared word
// for word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "asm_run.h"
#include "tool_run.h"

namespace {

struct Pair {
    const char* ours;
    const char* gnu;  // lines separated by ';'
};

// Branches reach back to "back:" at the start and forward to "fwd:" at the end.
const Pair TABLE[] = {
    {"back: NOP", "back: nop"},
    {"SYNC", "sync"},
    // class 1
    {"ADDI 4,5,0x10", "addi $4,$5,16"},
    {"ADDIU 29,29,0xFFF0", "addiu $29,$29,-16"},
    {"ANDI 4,5,0xFFF0", "andi $4,$5,0xfff0"},
    {"DADDI 4,5,0x7FFF", "daddi $4,$5,32767"},
    {"DADDIU 4,5,0xFFFF", "daddiu $4,$5,-1"},
    {"ORI 8,9,0x1234", "ori $8,$9,0x1234"},
    {"SLTI 4,5,0xFFF0", "slti $4,$5,-16"},
    {"SLTIU 4,5,100", "sltiu $4,$5,100"},
    {"XORI 31,1,0xABCD", "xori $31,$1,0xabcd"},
    // class 2, backward and forward
    {"BEQ 4,5,back", "beq $4,$5,back"},
    {"BEQL 4,5,fwd", "beql $4,$5,fwd"},
    {"BNE 6,7,back", "bne $6,$7,back"},
    {"BNEL 6,7,fwd", "bnel $6,$7,fwd"},
    // class 3
    {"LB 8,4(29)", "lb $8,4($29)"},
    {"LBU 8,0xFFFC(29)", "lbu $8,-4($29)"},
    {"LD 8,8(29)", "ld $8,8($29)"},
    {"LDL 8,1(4)", "ldl $8,1($4)"},
    {"LDR 8,2(4)", "ldr $8,2($4)"},
    {"LH 8,2(4)", "lh $8,2($4)"},
    {"LHU 8,2(4)", "lhu $8,2($4)"},
    {"LL 8,0(4)", "ll $8,0($4)"},
    {"LLD 8,0(4)", "lld $8,0($4)"},
    {"LW 8,4(29)", "lw $8,4($29)"},
    {"LWL 8,1(4)", "lwl $8,1($4)"},
    {"LWR 8,2(4)", "lwr $8,2($4)"},
    {"LWU 8,4(4)", "lwu $8,4($4)"},
    {"SB 8,1(4)", "sb $8,1($4)"},
    {"SC 8,0(4)", "sc $8,0($4)"},
    {"SCD 8,0(4)", "scd $8,0($4)"},
    {"SD 31,0(29)", "sd $31,0($29)"},
    {"SDL 8,1(4)", "sdl $8,1($4)"},
    {"SDR 8,2(4)", "sdr $8,2($4)"},
    {"SH 8,2(4)", "sh $8,2($4)"},
    {"SW 31,0(29)", "sw $31,0($29)"},
    {"SWL 8,1(4)", "swl $8,1($4)"},
    {"SWR 8,2(4)", "swr $8,2($4)"},
    {"CACHE 0x10,8(4)", "cache 0x10,8($4)"},
    // class 4
    {"LUI 8,0x8020", "lui $8,0x8020"},
    // class 5
    {"BGTZ 4,back", "bgtz $4,back"},
    {"BGTZL 4,fwd", "bgtzl $4,fwd"},
    {"BLEZ 5,back", "blez $5,back"},
    {"BLEZL 5,fwd", "blezl $5,fwd"},
    {"BLTZ 6,back", "bltz $6,back"},
    // class 6
    {"BGEZ 4,fwd", "bgez $4,fwd"},
    {"BGEZAL 4,back", "bgezal $4,back"},
    {"BGEZALL 4,fwd", "bgezall $4,fwd"},
    {"BGEZL 4,back", "bgezl $4,back"},
    {"BLTZAL 4,fwd", "bltzal $4,fwd"},
    {"BLTZALL 4,back", "bltzall $4,back"},
    {"BLTZL 4,fwd", "bltzl $4,fwd"},
    // class 8
    {"ADD 4,5,6", "add $4,$5,$6"},
    {"ADDU 4,5,6", "addu $4,$5,$6"},
    {"AND 4,5,6", "and $4,$5,$6"},
    {"DADD 4,5,6", "dadd $4,$5,$6"},
    {"DADDU 4,5,6", "daddu $4,$5,$6"},
    {"DSUB 4,5,6", "dsub $4,$5,$6"},
    {"DSUBU 4,5,6", "dsubu $4,$5,$6"},
    {"NOR 4,5,6", "nor $4,$5,$6"},
    {"OR 4,5,6", "or $4,$5,$6"},
    {"SLT 4,5,6", "slt $4,$5,$6"},
    {"SLTU 4,5,6", "sltu $4,$5,$6"},
    {"SUB 4,5,6", "sub $4,$5,$6"},
    {"SUBU 4,5,6", "subu $4,$5,$6"},
    {"XOR 31,30,29", "xor $31,$30,$29"},
    // class 9
    {"DSLL 8,9,3", "dsll $8,$9,3"},
    {"DSLL32 8,9,1", "dsll32 $8,$9,1"},
    {"DSRA 8,9,31", "dsra $8,$9,31"},
    {"DSRA32 8,9,4", "dsra32 $8,$9,4"},
    {"DSRL 8,9,5", "dsrl $8,$9,5"},
    {"DSRL32 8,9,6", "dsrl32 $8,$9,6"},
    {"SLL 2,3,4", "sll $2,$3,4"},
    {"SRA 2,3,7", "sra $2,$3,7"},
    {"SRL 2,3,8", "srl $2,$3,8"},
    // class 10
    {"DDIV 4,5", "ddiv $0,$4,$5"},
    {"DDIVU 4,5", "ddivu $0,$4,$5"},
    {"DIV 4,5", "div $0,$4,$5"},
    {"DIVU 4,5", "divu $0,$4,$5"},
    {"DMULT 4,5", "dmult $4,$5"},
    {"DMULTU 4,5", "dmultu $4,$5"},
    {"MULT 4,5", "mult $4,$5"},
    {"MULTU 4,5", "multu $4,$5"},
    // class 11, 12
    {"MFHI 2", "mfhi $2"},
    {"MFLO 3", "mflo $3"},
    {"MTHI 4", "mthi $4"},
    {"MTLO 5", "mtlo $5"},
    {"JR 31", "jr $31"},
    // class 13
    {"J 0x80201000", "j 0x80201000"},
    {"JAL 0x1000", "jal 0x1000"},
    // class 14
    {"CFC0 8,12", "cfc0 $8,$12"},
    {"CTC0 8,12", "ctc0 $8,$12"},
    {"DMFC0 8,14", "dmfc0 $8,$14"},
    {"DMTC0 8,14", "dmtc0 $8,$14"},
    {"MFC0 8,12", "mfc0 $8,$12"},
    {"MTC0 9,13", "mtc0 $9,$13"},
    // pseudo-instructions
    {"CALL somewhere", "jal 4"},
    {"RETF", "jr $31"},
    {"PUSH 31", "addiu $29,$29,-4;sw $31,0($29)"},
    {"POP 16", "lw $16,0($29);addiu $29,$29,4"},
    {"fwd: NOP", "fwd: nop"},
};

}  // namespace

TEST(AssemblerGnuOracle, EveryClassMatchesGnuAs) {
    std::string gas = find_on_path("mips-linux-gnu-as");
    std::string objcopy = find_on_path("mips-linux-gnu-objcopy");
    if (gas.empty() || objcopy.empty()) GTEST_SKIP() << "mips-linux-gnu-as / objcopy not installed";

    std::string ours, gnu = ".set noreorder\n.set gp=64\n";
    std::vector<std::string> lines;  // ours, one per word, for messages
    for (const Pair& p : TABLE) {
        ours += std::string(" ") + p.ours + "\n";
        std::string g = p.gnu;
        size_t words = 1;
        for (char& c : g)
            if (c == ';') {
                c = '\n';
                words++;
            }
        gnu += g + "\n";
        for (size_t i = 0; i < words; i++) lines.push_back(p.ours);
    }

    AsmRun r = assemble("gnu_oracle", crlf(ours));
    ASSERT_EQ(r.status, 0) << r.output;
    ObjView v = parse_obj(r.obj);
    ASSERT_TRUE(v.ok);
    std::vector<uint32_t> mine = code_words(v.code);
    ASSERT_EQ(mine.size(), lines.size());

    std::string dir = scratch_dir("asm_gnu_oracle_gas");
    write_text(dir + "/g.s", gnu);
    ToolResult as = run_tool(gas, {"-march=vr4300", "-EB", "g.s", "-o", "g.o"}, dir);
    ASSERT_EQ(as.status, 0) << as.output;
    ToolResult oc = run_tool(objcopy, {"-O", "binary", "-j", ".text", "g.o", "g.bin"}, dir);
    ASSERT_EQ(oc.status, 0) << oc.output;
    std::vector<uint32_t> theirs = code_words(read_file(dir + "/g.bin"));

    // GNU pads .text to 16 bytes with zero words.
    ASSERT_GE(theirs.size(), mine.size());
    for (size_t i = mine.size(); i < theirs.size(); i++) EXPECT_EQ(theirs[i], 0u);
    for (size_t i = 0; i < mine.size(); i++)
        EXPECT_EQ(mine[i], theirs[i]) << "word " << i << ": " << lines[i] << std::hex << " ours 0x"
                                      << mine[i] << " gnu 0x" << theirs[i];
}
