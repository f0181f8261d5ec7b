// Sources with LF line ends assemble exactly as the same sources with CR LF.
#include <gtest/gtest.h>

#include <algorithm>

#include "asm_run.h"
#include "tool_run.h"

namespace {

std::string lf_only(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Comments, definitions, strings spanning lines, operands ending at the line
// end, a label shared with an instruction, names ending the line.
const char* GOOD =
    "\n"
    "; header comment EQU nothing\n"
    "SP EQU 29   ; stack\n"
    "RA EQU 31\n"
    "DW counter\n"
    "\n"
    " .MAIN\n"
    " PROC main\n"
    " PUSH RA\n"
    "LOOP: ADDIU SP,SP,0xFFF0 ; grow\n"
    " MOVE 4,counter\n"
    " MOVEA 5,counter\n"
    " BNE 4,5,LOOP\n"
    " NOP\n"
    " CALL helper\n"
    " NOP\n"
    " .STRING \"two\n"
    "lines; and, more\"\n"
    " .BYTE \"x\"\n"
    " XPROC ext 0x80001000\n"
    " XVAR port 0xA4600000\n"
    " .TAG \"here\"\n"
    " BEQ 0,0,DONE\n"
    " NOP\n"
    "DONE: POP RA\n"
    " RETF\n"
    " NOP";

const char* BAD =
    "X EQU 1\n"
    "\n"
    " NOP\n"
    " WRONG 1,2\n"
    " .BYTE \"a\n"
    "b\" TRAILING\n"
    "; fine\n"
    " BEQ 1,2,MISSING NOP\n"  // its delay slot filled, so that MOVE is not in it
    " XPROC lonely\n"
    " MOVE 4\n"
    " ALSO_WRONG\n";

}  // namespace

TEST(AssemblerLineEnds, LoneLineFeedsActLikeCrLf) {
    for (const char* src : {GOOD, BAD}) {
        std::string dos = crlf(src);
        AsmRun a = assemble("line_ends_crlf", dos);
        AsmRun b = assemble("line_ends_lf", lf_only(dos));
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.output, b.output);
        EXPECT_EQ(a.wrote, b.wrote);
        EXPECT_EQ(a.obj, b.obj);
    }
}

TEST(AssemblerLineEnds, TheGoodSourceAssembles) {
    AsmRun r = assemble("line_ends_good", std::string(GOOD) + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    ObjView v = parse_obj(r.obj);
    EXPECT_EQ(v.kind, 0x4D);
    EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"counter", 0}, {"port", 0xA4600000}, {"here", 0x47}}));
    // The string keeps its line end as CR LF whichever way the file ends lines.
    std::vector<uint8_t> text = {'t', 'w', 'o', 0x0D, 0x0A, 'l'};
    EXPECT_NE(std::search(v.code.begin(), v.code.end(), text.begin(), text.end()), v.code.end());
}

TEST(AssemblerLineEnds, TheBadSourceReportsEveryFault) {
    AsmRun r = assemble("line_ends_bad", BAD);
    EXPECT_EQ(r.output, console_head() +
                            "Processed 1 Equates\n"
                            "Processing Code:\n"
                            "Syntax Error (Line 4): 'WRONG 1,2'\n"
                            "Syntax Error (Line 5): 'TRAILING'\n"
                            "Error Missing value (Line 8): 'lonely'\n"
                            "Error Missing variable name (Line 9): 'MOVE'\n"
                            "Syntax Error (Line 10): 'ALSO_WRONG'\n"
                            "Error Can't find label (MISSING) [0:0]\n"
                            "\n"
                            "Processed 0 Labels & 1 gotos\n"
                            "Compiled:\n"
                            "\t10 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t6 error(s)\n");
}
