// Faults in a source: each is one console line, counted as an error, and no
// object file is written.
#include <gtest/gtest.h>

#include "asm_run.h"
#include "tool_run.h"

namespace {

using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// n lines "<before><i><after>", or "<before><after>" when numbered is false.
std::string repeat(int n, const std::string& before, const std::string& after, bool numbered) {
    std::string s;
    for (int i = 0; i < n; i++) {
        s += before;
        if (numbered) s += std::to_string(i);
        s += after;
    }
    return s;
}

struct ErrorCase {
    const char* what;
    std::string source;
    std::string line;  // the expected error line
    Files files;
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

std::vector<ErrorCase> cases() {
    std::string p28(28, 'p'), l30(30, 'l');
    std::vector<ErrorCase> c = {
        {"file missing", " .FILE \"nope.bin\"\n", "Error Can't open file (Line 1): 'nope.bin'\n", {}},
        {"file without string", " NOP\n .file nope.bin\n", "Error Missing quoted string (Line 2): '.file'\n", {}},
        {"tag without string", " .TAG 5\n", "Error Missing quoted string (Line 1): '.TAG'\n", {}},
        {"tag with an empty string", " .TAG \"\"\n", "Error Missing name (Line 1): '.TAG'\n", {}},
        {"too many equates", repeat(4098, "E", " EQU 1\n", true),
         "Error Too many equates (Line 4097): 'E4096'\n", {}},
        {"too many labels", repeat(8194, "L", ":\n", true),
         "Error Too many labels (Line 8193): 'L8192'\n", {}},
        {"too many gotos", "L:\n" + repeat(16386, " BEQ 0,0,L\n", "", false),
         "Error Too many gotos (Line 16386): 'L'\n", {}},
        {"too many procs", repeat(16386, " PROC p", "\n", true),
         "Error Too many PROCS (Line 16385): 'p16384'\n", {}},
        {"too many calls", repeat(16386, " CALL c\n", "", false),
         "Error Too many CALLS (Line 16385): 'c'\n", {}},
        {"too many vars", repeat(16386, " XVAR v", " 1\n", true),
         "Error Too many VARS (Line 16385): 'v16384'\n", {}},
        {"too many seeks", repeat(16386, " MOVEA 4,s\n", "", false),
         "Error Too many SEEKS (Line 16385): 's'\n", {}},
        {"code too big after a file", " .FILE \"big.bin\"\n NOP\n NOP\n", "Error Code too big (Line 2): 'NOP'\n",
         {{"big.bin", std::vector<uint8_t>(1048576, 0)}}},
        {"code too big in a file", " NOP\n .FILE \"big.bin\"\n", "Error Code too big (Line 2): '.FILE'\n",
         {{"big.bin", std::vector<uint8_t>(1048573, 0)}}},
        {"equate loop", "A EQU B\nB EQU A\n ADDIU 4,4,A\n", "Error Equate loop (Line 2): 'A'\n", {}},
        {"equate naming itself", "A EQU A\n ADD A,A,A\n", "Error Equate loop (Line 2): 'A'\n", {}},
        {"long PROC name", " PROC " + p28 + "\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long CALL name", " CALL " + p28 + "\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long XPROC name", " XPROC " + p28 + " 0x80000400\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long XVAR name", " XVAR " + p28 + " 0x80000400\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long MOVE name", " MOVE 4," + p28 + "\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long TAG name", " .TAG \"" + p28 + "\"\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long DW name", "DW " + p28 + "\n NOP\n", "Error Name too long (Line 1): '" + p28 + "'\n", {}},
        {"long label", l30 + ": NOP\n", "Error Name too long (Line 1): '" + l30 + "'\n", {}},
        {"long branch target", " BNE 1,2," + l30 + "\n", "Error Name too long (Line 1): '" + l30 + "'\n", {}},
        {"branch out of range", " BEQ 0,0,FAR\n .FILE \"pad.bin\"\nFAR: NOP\n",
         "Processing Code:Error Branch out of range (FAR) [0:0]\n", {{"pad.bin", std::vector<uint8_t>(0x20000, 0)}}},
        {"BEQ without label", " BEQ 4,5\n", "Error Missing label (Line 1): 'BEQ'\n", {}},
        {"BGEZ without label", " bgez 4 ; later\n", "Error Missing label (Line 1): 'bgez'\n", {}},
        {"BLTZ without label", " BLTZ 4\n", "Error Missing label (Line 1): 'BLTZ'\n", {}},
        {"BNE to a string", "L: BNE 1,2,\"L\"\n", "Error Missing label (Line 1): 'BNE'\n", {}},
        {"BGTZ to a string", "L: BGTZ 4 \"L\"\n", "Error Missing label (Line 1): 'BGTZ'\n", {}},
        {"XPROC without value", " XPROC f\n", "Error Missing value (Line 1): 'f'\n", {}},
        {"XVAR value after comment", " XVAR v, ; 5\n", "Error Missing value (Line 1): 'v'\n", {}},
        {"XVAR without name", " XVAR\n", "Error Missing name (Line 1): 'XVAR'\n", {}},
        {"CALL without name", " CALL\n", "Error Missing name (Line 1): 'CALL'\n", {}},
        {"CALL with a string", " CALL \"f\"\n", "Error Missing name (Line 1): 'CALL'\n", {}},
        {"PROC with empty name", " PROC ,\n", "Error Missing name (Line 1): 'PROC'\n", {}},
        {"MOVE without name", " MOVE 4\n", "Error Missing variable name (Line 1): 'MOVE'\n", {}},
        {"MOVEA with empty name", " MOVEA 4,\n", "Error Missing variable name (Line 1): 'MOVEA'\n", {}},
        {"MOVE without register", " MOVE COUNT\n", "Error Missing register (Line 1): 'MOVE'\n", {}},
        {"MOVEA without register", " movea COUNT\n", "Error Missing register (Line 1): 'movea'\n", {}},
        {"MOVE with two names", " MOVE A,B\n", "Error Two variable names (Line 1): 'B'\n", {}},
        {"EQU first", "EQU 5\n NOP\n", "Error Missing name (Line 1): 'EQU'\n", {}},
        {"EQU first after a comment", "; constants\nEQU 5\n NOP\n", "Error Missing name (Line 2): 'EQU'\n", {}},
        {"labels are case-sensitive", "loop: NOP\n BEQ 0,0,LOOP\n", "Error Can't find label (LOOP) [0:0]\n", {}},
    };
    return c;
}

}  // namespace

TEST(AssemblerErrors, EachFaultIsOneCountedLine) {
    int n = 0;
    for (const ErrorCase& c : cases()) {
        SCOPED_TRACE(c.what);
        AsmRun r = assemble("error_" + std::to_string(n++), crlf(c.source), c.files);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(occurrences(r.output, c.line), 1u) << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find("\t1 error(s)\n"), std::string::npos) << r.output.substr(0, 2000);
        EXPECT_EQ(r.output.find("Writing"), std::string::npos);
        EXPECT_FALSE(r.wrote);
    }
}

TEST(AssemblerErrors, ErrorLinesStartOnTheirOwnLine) {
    // Definitions-pass errors break the "Processing EQUS:" line.
    AsmRun r = assemble("error_layout", crlf("EQU 1\n MOVE 4\n FOO\n"));
    EXPECT_EQ(r.output, console_head() +
                            "\nError Missing name (Line 1): 'EQU'\n"
                            "Processed 0 Equates\n"
                            "Processing Code:\n"
                            "Error Missing variable name (Line 2): 'MOVE'\n"
                            "Syntax Error (Line 3): 'FOO'\n"
                            "\n"
                            "Processed 0 Labels & 0 gotos\n"
                            "Compiled:\n"
                            "\t3 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t3 error(s)\n");
}

TEST(AssemblerErrors, CodeFillsTheStoreExactly) {
    AsmRun r = assemble("error_code_full_ok", crlf(" .FILE \"big.bin\"\n"),
                        {{"big.bin", std::vector<uint8_t>(1048576, 0x5A)}});
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("\t1048576 bytes (100000)\n"), std::string::npos);
    EXPECT_EQ(parse_obj(r.obj).code, std::vector<uint8_t>(1048576, 0x5A));
}

TEST(AssemblerErrors, EquateLoopIsReportedOnceAndEnds) {
    AsmRun r = assemble("error_loop_once", crlf("A EQU B\nB EQU C\nC EQU A\n ADD A,B,C\n ADD A,A,A\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(occurrences(r.output, "Error Equate loop"), 3u) << r.output;  // A, B and C once each
    EXPECT_NE(r.output.find("\t3 error(s)\n"), std::string::npos);
}

TEST(AssemblerErrors, FilesThatCannotBeOpened) {
    std::string dir = scratch_dir("asm_error_files");
    ToolResult r = run_tool(tool_path("mixor"), {"nope.asm", "out.obj"}, dir, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "MIXOR Ver 1.00\n~~(111 Instructions)~~\nLoading nope.asm:Error Can't open file (nope.asm)\n");
    EXPECT_FALSE(file_exists(dir + "/out.obj"));

    // A directory opens but cannot be read.
    r = run_tool(tool_path("mixor"), {".", "out.obj"}, dir, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Loading .:Error Can't read file (.)\n"), std::string::npos) << r.output;

    write_text(dir + "/src.asm", crlf(" NOP\n"));
    r = run_tool(tool_path("mixor"), {"src.asm", "no_such_dir/out.obj"}, dir, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("\t0 error(s)\nWriting no_such_dir/out.obj:Error Can't create file (no_such_dir/out.obj)\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Done."), std::string::npos);
}
