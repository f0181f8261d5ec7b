// The code pass reads statements straight out of the shown 16 KiB page of
// the source store and falls back to reading byte by byte where a page ends;
// both readings must give the same object, console and problem lines.
#include <gtest/gtest.h>

#include <cstring>

#include "asm_run.h"
#include "asm_state.h"
#include "tool_run.h"

namespace {

// Statements of every kind the page reader takes or leaves to the byte
// loop: labels, equates, parentheses, empty operands, branches, calls,
// variables, quoted strings, a 33-byte word, a comment, a lone CR, a bad
// statement and operand warnings.
const char* LINES =
    "L1: ADDU R1,R2,5\n"
    " BEQ R1,0,L1\n"
    " LW 8,4(29)) ; load\n"
    " ADD 4,,6\n"
    " MOVE 4,V1\n"
    " CALL proc1 NOP\n"
    " .BYTE \"a,b;c\"\n"
    " ADDIU 4,4,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
    " ADDIU 4,4,$a0\r SLL 1,2,33\n"
    " FOO 1,2\n"
    " addiu 4,4,-4\n"
    "L2: BNE 1,2,L2\n";

std::string source_at(size_t start, bool dos) {
    std::string head = dos ? crlf("R1 EQU 1\nR2 EQU 2\nDW V1\n") : "R1 EQU 1\nR2 EQU 2\nDW V1\n";
    std::string body = dos ? crlf(LINES) : LINES;
    // One comment line of any length moves the statements without changing
    // their line numbers.
    return head + ";" + std::string(start - head.size() - 2, 'c') + "\n" + body;
}

}  // namespace

TEST(AssemblerPageEdges, StatementsReadAlikeAcrossAPageBoundary) {
    for (bool dos : {false, true}) {
        AsmRun far = assemble("page_edges_far", source_at(1000, dos));
        ASSERT_EQ(far.status, 1) << far.output;  // FOO is an error
        ASSERT_NE(far.output.find("Warning Not a number"), std::string::npos) << far.output;
        // Every line of the statements, and each byte of the first ones, in
        // turn the first of a page.
        for (size_t before = 0; before < std::strlen(LINES) + 8; before++) {
            SCOPED_TRACE((dos ? "CR LF, " : "LF, ") + std::to_string(before) + " bytes before the page");
            AsmRun r = assemble("page_edges_near", source_at(EMS_PAGE_SIZE - before, dos));
            EXPECT_EQ(r.status, far.status);
            EXPECT_EQ(r.output, far.output);
            EXPECT_EQ(r.errors, far.errors);
            EXPECT_EQ(r.obj, far.obj);
        }
    }
}

TEST(AssemblerPageEdges, InstructionNamesOfEveryLength) {
    asm_reset();
    build_instruction_table();
    int addiu = -1;
    for (int i = 0; i < assembler.instruction_count; i++)
        if (std::strcmp(assembler.instruction_table[i].name, "ADDIU") == 0) addiu = i;
    ASSERT_GE(addiu, 0);
    // Added after the table: an eight-byte and a nine-byte name, a second
    // ADDIU (the first entry wins) and a name in lower case (words are
    // compared upper-cased, so it is never found).
    uint16_t eight = assembler.instruction_count;
    add_instruction("ABCDEFGH", 1, CLASS_NO_OPERANDS);
    add_instruction("ABCDEFGHI", 2, CLASS_NO_OPERANDS);
    add_instruction("ADDIU", 3, CLASS_NO_OPERANDS);
    add_instruction("lower", 4, CLASS_NO_OPERANDS);
    const int ANY = -2;  // some entry of the table
    struct Case {
        const char* word;
        int index;
    };
    const Case cases[] = {
        {"ADDIU", addiu}, {"addiu", addiu}, {"aDdIu", addiu}, {"ADDIU ", -1}, {"ADDI", ANY}, {"BGEZALL", ANY},
        {"abcdefgh", eight}, {"ABCDEFGHI", eight + 1}, {"abcdefghi", eight + 1}, {"ABCDEFG", -1},
        {"ABCDEFGHIJ", -1}, {"lower", -1}, {"LOWER", -1}, {"ADD\xC9U", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        char buffer[WORD_MAX + 1] = {};
        std::strcpy(buffer, c.word);
        std::memset(buffer + std::strlen(c.word) + 1, 'A', WORD_MAX - std::strlen(c.word));  // bytes after the word
        int found = find_instruction(c.word);  // also brings the index up to date
        // The fast path's look-up packs words of up to 8 bytes straight from
        // where they lie, whatever bytes follow them.
        if (std::strlen(c.word) <= 8) {
            EXPECT_EQ(find_short_instruction(buffer, std::strlen(c.word)), found);
        }
        if (c.index == ANY) {
            EXPECT_GE(found, 0);
        } else {
            EXPECT_EQ(found, c.index);
        }
    }
}
