// Instruction words for statements, one small source each.
#include <gtest/gtest.h>

#include "asm_run.h"
#include "tool_run.h"

namespace {

struct EncodingCase {
    const char* source;  // lines joined by \n, written with CR LF
    std::vector<uint32_t> words;
};

const EncodingCase CASES[] = {
    {" ADDIU 29,29,0xFFF0", {0x27BDFFF0}},
    {" LW 8,4(29)", {0x8FA80004}},
    {" SW 31,0(29)", {0xAFBF0000}},
    {" ADD 4,5,6", {0x00A62020}},
    {" SLL 2,3,4", {0x00031100}},
    {" DSLL32 8,9,1", {0x0009407C}},
    {" MULT 4,5", {0x00850018}},
    {" DMULTU 4,5", {0x0085001D}},
    {" MFLO 2", {0x00001012}},
    {" MTHI 4", {0x00800011}},
    {" JR 31", {0x03E00008}},
    {" RETF", {0x03E00008}},
    {" J 0x80201000", {0x08080400}},
    {" JAL 0x1000", {0x0C000400}},
    {" MFC0 8,12", {0x40086000}},
    {" MTC0 8,12", {0x40886000}},
    {" LUI 8,0x8020", {0x3C088020}},
    {" NOP\n SYNC", {0x00000000, 0x0000000F}},
    {" PUSH 31", {0x27BDFFFC, 0xAFBF0000}},
    {" POP 31", {0x8FBF0000, 0x27BD0004}},
    {" CALL f", {0x0C000001}},
    // Instruction names ignore case; the four number forms.
    {" add 4,5,6\n AdD 4,5,6", {0x00A62020, 0x00A62020}},
    {" ADDIU 4,4,$10\n ADDIU 4,4,0x10\n ADDIU 4,4,10h\n ADDIU 4,4,10\n ADDIU 4,4,0Xab",
     {0x24840010, 0x24840010, 0x24840010, 0x2484000A, 0x248400AB}},
    // Bytes that are no digit of the base still count by their codes:
    // "1G" is 1 * 10 + ('G' - 48) = 33.
    {" ORI 4,4,1G", {0x34840021}},
    // An empty operand is 0; operands not given read as 0.
    {" ADD 4,,6", {0x00062020}},
    {" ADD 4,5\n ADD 4", {0x00A02020, 0x00002020}},
    // Out-of-range values run into the neighbouring fields.
    {" ADDIU 4,4,0x10001", {0x24850001}},
    {" ADD 32,0,0", {0x00010020}},
    // Registers through equates, chains of equates.
    {"SP EQU 29\n ADDIU SP,SP,0xFFF0", {0x27BDFFF0}},
    {"ZERO EQU 0\n ADD ZERO,ZERO,ZERO", {0x00000020}},
    {"A EQU B\nB EQU 7\n ADDIU 4,4,A", {0x24840007}},
    // RETF at a line end takes nothing from the next line.
    {" RETF\n5: ADD 4,5,6", {0x03E00008, 0x00A62020}},
    // A statement word ends after 32 bytes; the rest begins the next word.
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 EQU NOP\n ABCDEFGHIJKLMNOPQRSTUVWXYZ012345RETF", {0x00000000, 0x03E00008}},
    // A label and an instruction share a line.
    {"LOOP: ADD 4,5,6\n BEQ 0,0,LOOP", {0x00A62020, 0x1000FFFE}},
    // Bytes leave the position unaligned; the next word is zero-filled up.
    {" .BYTE \"abc\"\n NOP\n .BYTE \"d\"", {0x61626300, 0x00000000, 0x64000000}},
};

}  // namespace

TEST(AssemblerEncoding, StatementsGiveTheirWords) {
    int n = 0;
    for (const EncodingCase& c : CASES) {
        SCOPED_TRACE(c.source);
        AsmRun r = assemble("encoding_" + std::to_string(n++), crlf(std::string(c.source) + "\n"));
        ASSERT_EQ(r.status, 0) << r.output;
        ObjView v = parse_obj(r.obj);
        ASSERT_TRUE(v.ok);
        EXPECT_EQ(code_words(v.code), c.words);
    }
}

TEST(AssemblerEncoding, EveryTableEntryIsRecognised) {
    // All 111 names, in any case, assemble without a syntax error.
    const char* names[] = {
        "ADDI", "ADDIU", "ANDI", "DADDI", "DADDIU", "ORI", "SLTI", "SLTIU", "XORI",
        "LB", "LBU", "LD", "LDL", "LDR", "LH", "LHU", "LL", "LLD", "LW", "LWL", "LWR", "LWU",
        "SB", "SC", "SCD", "SD", "SDL", "SDR", "SH", "SW", "SWL", "SWR", "CACHE", "LUI", "ADD",
        "ADDU", "AND", "DADD", "DADDU", "DSUB", "DSUBU", "NOR", "OR", "SLT", "SLTU", "SUB", "SUBU",
        "XOR", "DSLL", "DSLL32", "DSRA", "DSRA32", "DSRL", "DSRL32", "SLL", "SRA", "SRL", "DDIV",
        "DDIVU", "DIV", "DIVU", "DMULT", "DMULTU", "MULT", "MULTU", "MFHI", "MFLO", "MTHI",
        "MTLO", "JR", "J", "JAL", "CFC0", "CTC0", "DMFC0", "DMTC0", "MFC0", "MTC0", "RETF",
        "PUSH", "POP", ".SUB", ".MAIN"};
    std::string src = " NOP\n SYNC\n";
    for (const char* n : names) src += std::string(" ") + n + " 1\n";
    src += "L: BEQ 1,2,L\n BEQL 1,2,L\n BNE 1,2,L\n BNEL 1,2,L\n";
    for (const char* b : {"BGTZ", "BGTZL", "BLEZ", "BLEZL", "BLTZ", "BGEZ", "BGEZAL", "BGEZALL",
                          "BGEZL", "BLTZAL", "BLTZALL", "BLTZL"})
        src += std::string(" ") + b + " 1,L\n";
    src += " .byte \"x\"\n .string \"x\"\n .tag \"t\"\n proc p\n call p\n move 4,v\n movea 4,v\n"
           " xproc q 0\n xvar w 0\n";
    AsmRun r = assemble("all_names", crlf(src));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\t0 error(s)\n"), std::string::npos) << r.output;
}
