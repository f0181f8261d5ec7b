// Operand warnings at the edges of each field: a statement whose operands
// all fit is passed over by a quick test, every other one is checked in
// full, so a value one past an edge must still warn and one at it must not.
#include <gtest/gtest.h>

#include "asm_run.h"

namespace {

struct Edge {
    const char* source;
    const char* warning;  // the console's problem, or "" for none
};

const Edge EDGES[] = {
    {" ADDIU 9,$9,0xFFFF", ""},
    {" ADDIU $a,1,1", "Hexadecimal register"},
    {" ADDIU 31,31,1", ""},
    {" ADDIU 32,1,1", "Register above 31"},
    {" ADDIU 1,1,0x10000", "Immediate above 0xFFFF"},
    {" SLL 1,2,31", ""},
    {" SLL 1,2,32", "Shift amount above 31"},
    {" J 4", ""},
    {" J 6", "Jump target not word-aligned"},
    {" CACHE 31,0(1)", ""},
    {" CACHE 32,0(1)", "Cache operation above 31"},
    {" LW 8,4(29)", ""},
    {" ADDIU 1,1,\"x\"", "Quoted string as number"},
    {" ADDIU 1,1,1h", ""},
    {" ADDIU 1,1,-1", "Not a number"},
    {" MOVEA V,4", "MOVEA register not used"},
};

}  // namespace

TEST(AssemblerOperandChecks, WarningsAtTheEdgesOfEachField) {
    for (const Edge& e : EDGES) {
        SCOPED_TRACE(e.source);
        AsmRun r = assemble("operand_edges", std::string("DW V\r\n") + e.source + "\r\n");
        ASSERT_EQ(r.status, 0) << r.output;
        if (e.warning[0] == 0) {
            EXPECT_EQ(r.output.find("Warning"), std::string::npos) << r.output;
            EXPECT_EQ(r.errors, "");
        } else {
            EXPECT_NE(r.output.find(std::string("Warning ") + e.warning + " (Line 2)"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("\t1 warning(s)\n"), std::string::npos) << r.output;
        }
    }
}
