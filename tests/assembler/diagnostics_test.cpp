// Problem lines on stderr ("FILE:LINE: error: TEXT", LINE the source file's
// own line, the same for CR LF and LF) beside the console text, and the
// operand warnings, which leave the object bytes and the exit status alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "asm_run.h"
#include "diagnostics.h"
#include "tool_run.h"

namespace {

struct Faulty {
    const char* what;
    std::string source;   // LF form; also assembled in CR LF form
    std::string console;  // the console's message lines behind "Processing Code:"
    std::string errors;   // stderr, exactly
};

// The console counts lines from the code part and skips line ends inside
// strings; the stderr lines give the file's own line.
const Faulty FAULTY[] = {
    {"syntax error behind the definitions", "\n\nA EQU 1\n FOO 1,\t2\n",
     "\nSyntax Error (Line 2): 'FOO 1,\t2'\n", "src.asm:4: error: syntax error 'FOO 1,\\t2'\n"},
    {"a string's line ends count in the file line", " .STRING \"a\nb\"\n ADDIU 4,4,1\n .FILE \"none.bin\"\n",
     "\nError Can't open file (Line 3): 'none.bin'\n", "src.asm:4: error: can't open file 'none.bin'\n"},
    {"unresolved labels at the line of their use", " NOP\n BEQ 0,0,far\n NOP\n here: BNE 1,2,gone\n NOP\n BEQ 0,0,here\n",
     "Error Can't find label (far) [0:0]\nError Can't find label (gone) [0:1]\n",
     "src.asm:2: error: can't find label 'far'\nsrc.asm:4: error: can't find label 'gone'\n"},
    // "EQU" first in the file is found while looking for definitions; its
    // console line follows "Processing EQUS:" (checked below).
    {"errors of the definitions pass", "\nEQU 5\n NOP\n", "", "src.asm:2: error: missing name 'EQU'\n"},
    {"a statement's error at the line it starts on", " PROC " + std::string(28, 'p') + "\n CALL\n",
     "\nError Name too long (Line 1): '" + std::string(28, 'p') + "'\nError Missing name (Line 2): 'CALL'\n",
     "src.asm:1: error: name too long '" + std::string(28, 'p') + "'\nsrc.asm:2: error: missing name 'CALL'\n"},
};

TEST(AssemblerDiagnostics, FaultySourcesGiveOneStderrLinePerProblem) {
    for (const Faulty& f : FAULTY) {
        for (bool dos : {false, true}) {
            SCOPED_TRACE(std::string(f.what) + (dos ? " (CR LF)" : " (LF)"));
            AsmRun r = assemble("diag_faulty", dos ? crlf(f.source) : f.source);
            EXPECT_EQ(r.status, 1);
            EXPECT_FALSE(r.wrote);
            EXPECT_EQ(r.errors, f.errors);
            if (!f.console.empty()) {
                EXPECT_NE(r.output.find("Processing Code:" + f.console + "\nProcessed"), std::string::npos) << r.output;
            }
            EXPECT_NE(r.output.find("\t0 warning(s)\n"), std::string::npos) << r.output;
        }
    }
    AsmRun defs = assemble("diag_defs", "\nEQU 5\n NOP\n");
    EXPECT_NE(defs.output.find("Processing EQUS:\nError Missing name (Line 2): 'EQU'\nProcessed 0 Equates\n"),
              std::string::npos)
        << defs.output;
}

// A bad statement's text is shown up to its line end wherever the line
// lies: across a 16 KiB page of the source store, holding a NUL (shown on the
// console, left out of stderr), or ending the source without a line end.
TEST(AssemblerDiagnostics, SyntaxErrorLinesAtThePagesEdges) {
    std::string nul_line(" BAR\0X 7\n", 10);
    std::string source(1, ';');
    source.append(16379, 'c').append("\n FOO 12345\n").append(nul_line).append(" LAST 1");
    for (bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "CR LF" : "LF");
        AsmRun r = assemble("diag_page_edges", dos ? crlf(source) : source);
        EXPECT_EQ(r.status, 1);
        std::string console = "Syntax Error (Line 2): 'FOO 12345'\nSyntax Error (Line 3): 'BAR" + std::string(1, '\0') +
                              "X 7'\nSyntax Error (Line 4): 'LAST 1'\n";
        EXPECT_NE(r.output.find("Processing Code:\n" + console), std::string::npos) << r.output;
        EXPECT_EQ(r.errors,
                  "src.asm:2: error: syntax error 'FOO 12345'\nsrc.asm:3: error: syntax error 'BARX 7'\n"
                  "src.asm:4: error: syntax error 'LAST 1'\n");
    }
}

TEST(AssemblerDiagnostics, WholeFileProblemsNameTheFile) {
    std::string dir = scratch_dir("asm_diag_files");
    auto mixor = [&](const std::string& src, const std::string& obj) {
        return run_tool(tool_path("mixor"), {src, obj}, dir, true);
    };
    EXPECT_EQ(mixor("nope.asm", "out.obj").errors, "nope.asm: error: can't open file\n");
    EXPECT_EQ(mixor(".", "out.obj").errors, ".: error: can't read file\n");
    write_text(dir + "/big.asm", std::string(1048576, ' '));
    EXPECT_EQ(mixor("big.asm", "out.obj").errors, "big.asm: error: file too big (1048576 bytes or more)\n");
    write_text(dir + "/ok.asm", " NOP\n");
    ToolResult r = mixor("ok.asm", "no_such_dir/out.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "no_such_dir/out.obj: error: can't create file\n");
}

struct Warned {
    std::string source;                // one line, LF form
    std::string console;               // the console's warning lines
    std::string errors;                // stderr, exactly (line 2: a NOP stands first)
    std::vector<uint32_t> code;        // the words the assembler wrote before it warned
};

// The code words are those the assembler gave these sources before it had
// warnings; each warning leaves them as they are.
const Warned WARNED[] = {
    {" ADDIU 4,4,-1", "Warning Not a number (Line 2): '-1'\n",
     "src.asm:2: warning: '-1' is not a number: there are no negative numbers; write 0xFFFF for a 16-bit -1 "
     "(it reads as 0xFFFFFFE3)\n",
     {0, 0x2483FFE3}},
    {" XVAR port -4", "Warning Not a number (Line 2): '-4'\n",
     "src.asm:2: warning: '-4' is not a number: there are no negative numbers; write 0xFFFFFFFC for a 32-bit -4 "
     "(it reads as 0xFFFFFFE6)\n",
     {0}},
    {" LW 8,4($sp)", "Warning Not a number (Line 2): '$sp'\n",
     "src.asm:2: warning: '$sp' is not a number: registers have no names, write 29 ('$' means hexadecimal; "
     "it reads as 0x1D9)\n",
     {0, 0xC7280004}},
    {" ADDU $t0,$t1,9", "Warning Not a number (Line 2): '$t0'\nWarning Not a number (Line 2): '$t1'\n",
     "src.asm:2: warning: '$t0' is not a number: registers have no names, write 8 ('$' means hexadecimal; "
     "it reads as 0x1D0)\n"
     "src.asm:2: warning: '$t1' is not a number: registers have no names, write 9 ('$' means hexadecimal; "
     "it reads as 0x1D1)\n",
     {0, 0x3A378021}},
    {" ORI 4,4,12a", "Warning Not a number (Line 2): '12a'\n",
     "src.asm:2: warning: '12a' is not a number: a decimal number holds only the digits 0 to 9 (no equate of that "
     "name?); it reads as 0xA9\n",
     {0, 0x348400A9}},
    {" ORI 4,4,0xG", "Warning Not a number (Line 2): '0xG'\n",
     "src.asm:2: warning: '0xG' is not a number: a hexadecimal number holds only 0 to 9 and A to F; it reads as "
     "0x10\n",
     {0, 0x34840010}},
    {" ORI 4,4,0x", "Warning Not a number (Line 2): '0x'\n",
     "src.asm:2: warning: '0x' is not a number: it has no digits; it reads as 0x0\n", {0, 0x34840000}},
    {" LUI 4,99999999999", "Warning Number too big (Line 2): '99999999999'\n",
     "src.asm:2: warning: '99999999999' does not fit in 32 bits; it reads as 0x4876E7FF\n", {0, 0x847AE7FF}},
    {" ADD 40,2,3", "Warning Register above 31 (Line 2): '40'\n",
     "src.asm:2: warning: register operand '40' is above 31: it runs into the neighbouring fields of the "
     "instruction\n",
     {0, 0x00444020}},
    {" LUI $a0,1", "Warning Register above 31 (Line 2): '$a0'\n",
     "src.asm:2: warning: register operand '$a0' is hexadecimal 160, above 31: registers are plain decimal "
     "numbers\n",
     {0, 0x3CA00001}},
    {" ADD $10,2,3", "Warning Hexadecimal register (Line 2): '$10'\n",
     "src.asm:2: warning: register operand '$10' is hexadecimal: it names register 16; registers are plain "
     "decimal numbers\n",
     {0, 0x00438020}},
    {" ORI 4,4,0x10000", "Warning Immediate above 0xFFFF (Line 2): '0x10000'\n",
     "src.asm:2: warning: immediate '0x10000' is above 0xFFFF: it runs into the register fields of the "
     "instruction\n",
     {0, 0x34850000}},
    {" SLL 4,4,40", "Warning Shift amount above 31 (Line 2): '40'\n",
     "src.asm:2: warning: shift amount '40' is above 31: it runs into the register fields (the ...32 forms shift "
     "by 32 more)\n",
     {0, 0x00042A00}},
    {" CACHE 40,0(4)", "Warning Cache operation above 31 (Line 2): '40'\n",
     "src.asm:2: warning: cache operation '40' is above 31: it runs into the base register field\n",
     {0, 0xBCA80000}},
    {" J 0x80201002", "Warning Jump target not word-aligned (Line 2): '0x80201002'\n",
     "src.asm:2: warning: jump target '0x80201002' is not word-aligned: its low two bits are dropped\n",
     {0, 0x08080400}},
    {" MOVEA v,5", "Warning MOVEA register not used (Line 2): '5'\n",
     "src.asm:2: warning: MOVEA takes the register first: this one loads register 1 and the register operand '5' "
     "is not used (write MOVEA 5,name)\n",
     {0, 0x3C0115E9, 0x242100FF}},
    {" ADDIU 4,4,\"s\"", "Warning Quoted string as number (Line 2): 's'\n",
     "src.asm:2: warning: a quoted string stands where a number is read; it reads as 1\n", {0, 0x24840001}},
    {" .STRING MSG,\"ab\"", "Warning Not a quoted string (Line 2): 'MSG'\n",
     "src.asm:2: warning: 'MSG' is not a quoted string: .STRING emits only its 0 byte for it (equates are not "
     "replaced by strings)\n",
     {0, 0x00616200}},
};

TEST(AssemblerDiagnostics, WarningsKeepTheBytesAndTheExitStatus) {
    for (const Warned& w : WARNED) {
        for (bool dos : {false, true}) {
            SCOPED_TRACE(w.source + (dos ? " (CR LF)" : " (LF)"));
            std::string source = " NOP\n" + w.source + "\n";
            AsmRun r = assemble("diag_warned", dos ? crlf(source) : source);
            EXPECT_EQ(r.status, 0) << r.output;
            ASSERT_TRUE(r.wrote);
            EXPECT_EQ(code_words(parse_obj(r.obj).code), w.code);
            EXPECT_EQ(r.errors, w.errors);
            size_t count = std::count(w.console.begin(), w.console.end(), '\n');
            EXPECT_NE(r.output.find("Processing Code:\n" + w.console + "\nProcessed"), std::string::npos) << r.output;
            std::string summary(1, '\t');
            summary.append(std::to_string(count)).append(" warning(s)\n\t0 error(s)\nWriting out.obj:");
            EXPECT_NE(r.output.find(summary),
                      std::string::npos)
                << r.output;
        }
    }
}

// The commonest statements draw their warnings in the order of their
// operands, an equate's text as the word, a branch's label recorded as ever,
// and words that are no plain number read and checked by the digit rules
// (FFFFh among them, which draws no warning).
TEST(AssemblerDiagnostics, WarningsOfCommonStatements) {
    struct Case {
        std::string source, console, errors;
        std::vector<uint32_t> code;
    };
    const std::vector<Case> cases = {
        {" NOP\n ADD 40,$10,3\n",
         "Warning Register above 31 (Line 2): '40'\nWarning Hexadecimal register (Line 2): '$10'\n",
         "src.asm:2: warning: register operand '40' is above 31: it runs into the neighbouring fields of the "
         "instruction\nsrc.asm:2: warning: register operand '$10' is hexadecimal: it names register 16; registers "
         "are plain decimal numbers\n",
         {0, 0x02044020}},
        {"BIG EQU 0x10000\n ORI 4,4,BIG\n", "Warning Immediate above 0xFFFF (Line 2): '0x10000'\n",
         "src.asm:2: warning: immediate '0x10000' is above 0xFFFF: it runs into the register fields of the "
         "instruction\n",
         {0x34850000}},
        {" NOP\nL: BEQ 40,0,L\n", "Warning Register above 31 (Line 2): '40'\n",
         "src.asm:2: warning: register operand '40' is above 31: it runs into the neighbouring fields of the "
         "instruction\n",
         {0, 0x1500FFFF}},
        {" NOP\n ADDIU 4,4,-5\n", "Warning Not a number (Line 2): '-5'\n",
         "src.asm:2: warning: '-5' is not a number: there are no negative numbers; write 0xFFFB for a 16-bit -5 (it "
         "reads as 0xFFFFFFE7)\n",
         {0, 0x2483FFE7}},
        {" NOP\n LUI $a0,zz\n",
         "Warning Register above 31 (Line 2): '$a0'\nWarning Not a number (Line 2): 'zz'\n",
         "src.asm:2: warning: register operand '$a0' is hexadecimal 160, above 31: registers are plain decimal "
         "numbers\nsrc.asm:2: warning: 'zz' is not a number: a decimal number holds only the digits 0 to 9 (no "
         "equate of that name?); it reads as 0x32E\n",
         {0, 0x3CA0032E}},
        {" NOP\n ORI 4,4,FFFFh\n", "", "", {0, 0x3484FFFF}},
    };
    for (const Case& c : cases) {
        for (bool dos : {false, true}) {
            SCOPED_TRACE(c.source + (dos ? " (CR LF)" : " (LF)"));
            AsmRun r = assemble("diag_quick_warned", dos ? crlf(c.source) : c.source);
            EXPECT_EQ(r.status, 0) << r.output;
            ASSERT_TRUE(r.wrote);
            EXPECT_EQ(code_words(parse_obj(r.obj).code), c.code);
            EXPECT_EQ(r.errors, c.errors);
            std::string shown =
                c.console.empty() ? "Processing Code:\nProcessed" : "Processing Code:\n" + c.console + "\nProcessed";
            EXPECT_NE(r.output.find(shown), std::string::npos) << r.output;
        }
    }
}

// Values in their fields, numbers in every written form, equates that give
// numbers, an empty operand and a string where strings belong: no warning,
// and the console exactly as without warnings.
TEST(AssemblerDiagnostics, WellFormedOperandsDrawNoWarning) {
    AsmRun r = assemble("diag_clean",
                        "; the stack\nSP EQU 29\n ADDIU SP,SP,0xFFFC\n LW 31,$10(SP)\n ORI 4,4,FFFFh\n SLL 31,31,31\n"
                        " DSLL32 4,4,31\n J 0x80201000\n NOP\n MOVEA 5,v\n MOVE v,6\n ADD 4,,6\n LUI 4,0xFFFF\n"
                        " CACHE 31,0(4)\n XVAR port 4294967295\n .STRING \"-1\"\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_NE(r.output.find("Processing Code:\nProcessed 0 Labels & 0 gotos\nCompiled:\n\t15 line(s)\n"
                            "\t0 warning(s)\n\t0 error(s)\n"),
              std::string::npos)
        << r.output;
}

// Code before the last definition is never assembled: the first word that
// stands there draws a warning, among the messages of the definitions pass.
TEST(AssemblerDiagnostics, StatementBeforeTheLastDefinitionIsNeverAssembled) {
    const std::string source = " .MAIN\n NOP\nA EQU 1\n ADDIU 4,4,A\n";
    for (const std::string& text : {source, crlf(source)}) {
        AsmRun r = assemble("diag_before_defs", text);
        EXPECT_EQ(r.status, 0);
        ObjView v = parse_obj(r.obj);
        EXPECT_EQ(v.kind, 'S');  // the .MAIN was never assembled, as before
        EXPECT_EQ(code_words(v.code), std::vector<uint32_t>{0x24840001});
        EXPECT_EQ(r.errors,
                  "src.asm:1: warning: '.MAIN' stands before the last EQU or DW definition and is never assembled; "
                  "put definitions first\n");
        EXPECT_NE(r.output.find("Processing EQUS:\nWarning Never assembled (Line 1): '.MAIN'\nProcessed 1 Equates\n"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("\t1 warning(s)\n\t0 error(s)\n"), std::string::npos);
    }
}

// A word left by an equate loop has its error and draws no warning besides.
TEST(AssemblerDiagnostics, EquateLoopWordDrawsNoWarning) {
    AsmRun r = assemble("diag_loop", "A EQU B\nB EQU A\n ADDIU A,4,1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "src.asm:3: error: equate loop 'A'\n");
    EXPECT_NE(r.output.find("Error Equate loop (Line 2): 'A'\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\t0 warning(s)\n\t1 error(s)\n"), std::string::npos) << r.output;
}

TEST(AssemblerDiagnostics, HelpAndVersionExitZero) {
    std::string d = scratch_dir("asm_help_version");
    ToolResult help = run_tool(tool_path("mixor"), {"--help"}, d, true);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: mixor [-g] [--listing FILE] [--deps FILE] [--deps-target NAME] [-q] SRC.ASM DEST.OBJ\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("  --version  "), std::string::npos);
    EXPECT_NE(help.output.find("Exit status: 0 when the object file was written; 1"), std::string::npos);
    EXPECT_EQ(help.errors, "");
    ToolResult version = run_tool(tool_path("mixor"), {"--version"}, d, true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("mixor (n64cart) ") + TOOLCHAIN_VERSION + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(d));
    // Beside another argument it is a file name, as before.
    ToolResult named = run_tool(tool_path("mixor"), {"--help", "out.obj"}, d, true);
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.output.find("Loading --help:Error Can't open file (--help)\n"), std::string::npos);
}

}  // namespace

// The mistakes of a newcomer to the R4300 that assemble: each warning with
// its console line and its stderr line, the words exactly those of the
// statements as written; a misspelt instruction's error gets one note.
TEST(AssemblerDiagnostics, NewcomerMistakesAreNamed) {
    struct Case {
        const char* what;
        std::string source;
        std::string console;  // the warning lines behind "Processing Code:"
        std::string errors;   // stderr, exactly
        std::vector<uint32_t> code;
    } cases[] = {
        {"MOVE in a CALL's delay slot", "DW v\n PROC main\n CALL show\n MOVE 4,v\n",
         "Warning Two words in delay slot (Line 4): 'MOVE'\n",  // the console counts from the definition's line
         "src.asm:4: warning: MOVE is two words and stands in the delay slot of the CALL on line 3: only its first "
         "word runs there; put a NOP (or a one-word instruction) in the slot\n",
         {0x0000ABCD, 0x0C000001, 0x3C0115E9, 0x8C2400FF}},
        {"PUSH in a branch's delay slot, a label between", "L: BEQ 4,5,L\nM: PUSH 31\n",
         "Warning Two words in delay slot (Line 2): 'PUSH'\n",
         "src.asm:2: warning: PUSH is two words and stands in the delay slot of the BEQ on line 1: only its first "
         "word runs there; put a NOP (or a one-word instruction) in the slot\n",
         {0x1085FFFF, 0x27BDFFFC, 0xAFBF0000}},
        {"a branch in a jump's delay slot", "L: J 0x80201000\n BNE 1,2,L\n NOP\n",
         "Warning Branch in delay slot (Line 2): 'BNE'\n",
         "src.asm:2: warning: BNE stands in the delay slot of the J on line 1: a branch or jump there is undefined "
         "on the R4300; put a NOP (or another one-word instruction) in the slot\n",
         {0x08080400, 0x1422FFFE, 0}},
        {"CALL right behind RETF", " RETF\n CALL f\n NOP\n", "Warning Branch in delay slot (Line 2): 'CALL'\n",
         "src.asm:2: warning: CALL stands in the delay slot of the RETF on line 1: a branch or jump there is "
         "undefined on the R4300; put a NOP (or another one-word instruction) in the slot\n",
         {0x03E00008, 0x0C000001, 0}},
        {"slots filled right, data after a jump", " JR 31\n NOP\n CALL f\n ORI 4,0,1\n J 0\n .BYTE \"abcdefgh\"\n",
         "", "", {0x03E00008, 0, 0x0C000001, 0x34040001, 0x08000000, 0x61626364, 0x65666768}},
        {"MOVEA of a label defined later", " MOVEA 4,loop\nloop: NOP\n", "Warning Label as variable (Line 1): 'loop'\n",
         "src.asm:1: warning: 'loop' is a label of this source, not a variable: MOVEA reaches only variables (DW, "
         ".TAG, XVAR), and the link will not find it\n",
         {0x3C0415E9, 0x248400FF, 0}},
        {"MOVE of a procedure", " PROC main\n MOVE 5,main\n", "Warning Procedure as variable (Line 2): 'main'\n",
         "src.asm:2: warning: 'main' is a procedure of this source, not a variable: MOVE reaches only variables "
         "(DW, .TAG, XVAR), and the link will not find it\n",
         {0x3C0115E9, 0x8C2500FF}},
        {"a label that is also a variable of the source is left alone", " .TAG \"x\"\nx: MOVE 4,x\n", "", "",
         {0x3C0115E9, 0x8C2400FF}},
    };
    for (const Case& c : cases) {
        for (bool dos : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (dos ? " (CR LF)" : " (LF)"));
            AsmRun r = assemble("diag_newcomer", dos ? crlf(c.source) : c.source);
            EXPECT_EQ(r.status, 0) << r.output;
            ASSERT_TRUE(r.wrote);
            EXPECT_EQ(code_words(parse_obj(r.obj).code), c.code);
            EXPECT_EQ(r.errors, c.errors);
            std::string shown =
                c.console.empty() ? "Processing Code:\nProcessed" : "Processing Code:\n" + c.console + "\nProcessed";
            EXPECT_NE(r.output.find(shown), std::string::npos) << r.output;
        }
    }
    // A misspelt instruction: the error as before and one close name, in
    // either case, or none when nothing is close.
    AsmRun r = assemble("diag_misspelt", " ADDUI 4,4,1\n jrr 31\n FOO 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors,
              "src.asm:1: error: syntax error 'ADDUI 4,4,1'\nsrc.asm:1: note: did you mean ADDIU?\n"
              "src.asm:2: error: syntax error 'jrr 31'\nsrc.asm:2: note: did you mean JR?\n"
              "src.asm:3: error: syntax error 'FOO 1'\n");
    // The search is made for the first 100 different misspelt words only, so
    // a flood of them stays cheap: ADDUI gets its note before them, not after.
    std::string flood = " ADDUI 4,4,1\n";
    for (int i = 0; i < 100; i++) flood += " Q" + std::to_string(1000 + i) + "\n";
    flood += " ADDUI 4,4,1\n ADDUU 4,4,1\n";
    AsmRun many = assemble("diag_misspelt_flood", flood);
    EXPECT_EQ(many.status, 1);
    EXPECT_NE(many.errors.find("src.asm:1: note: did you mean ADDIU?\n"), std::string::npos);
    // The word already searched keeps its note; a new one past the bound gets none.
    EXPECT_NE(many.errors.find("src.asm:102: note: did you mean ADDIU?\n"), std::string::npos);
    EXPECT_NE(many.errors.find("src.asm:103: error: syntax error 'ADDUU 4,4,1'\n"), std::string::npos);
    EXPECT_EQ(many.errors.find("src.asm:103: note:"), std::string::npos);
}
