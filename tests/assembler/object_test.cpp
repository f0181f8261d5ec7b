// Object files byte for byte, and what the definitions, directives, labels
// and procedure statements put into them.
#include <gtest/gtest.h>

#include "asm_run.h"
#include "tool_run.h"

namespace {

ObjView assemble_ok(const std::string& test, const std::string& source,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
    AsmRun r = assemble(test, crlf(source), files);
    EXPECT_EQ(r.status, 0) << r.output;
    ObjView v = parse_obj(r.obj);
    EXPECT_TRUE(v.ok);
    return v;
}

std::string nops(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += " NOP\n";
    return s;
}

}  // namespace

TEST(AssemblerObject, SubObjectWithOneProcedure) {
    AsmRun r = assemble("obj_sub", crlf(" PROC main\n RETF\n"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.obj, hex_bytes("53 00 01 6D 61 69 6E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 03 E0 00 08"));
}

TEST(AssemblerObject, EmptyObjectAndMainKind) {
    AsmRun r = assemble("obj_empty", crlf("; nothing but a comment\n PROC p\nL:\n"));
    ASSERT_EQ(r.status, 0) << r.output;
    ObjView v = parse_obj(r.obj);
    EXPECT_TRUE(v.code.empty());
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{"p", 0}}));

    AsmRun e = assemble("obj_empty2", crlf("; nothing\n"));
    EXPECT_EQ(e.obj, hex_bytes("53 0000 0000 0000 0000 0000 00000000"));

    // The last .MAIN or .SUB decides.
    EXPECT_EQ(assemble_ok("obj_main", " .MAIN\n NOP\n").kind, 0x4D);
    EXPECT_EQ(assemble_ok("obj_main_sub", " .MAIN\n .SUB\n").kind, 0x53);
    EXPECT_EQ(assemble_ok("obj_sub_main", " .sub\n .main\n").kind, 0x4D);
}

TEST(AssemblerObject, MoveAndMoveaWordsAndSeeks) {
    ObjView v = assemble_ok("obj_move", " MOVE 4,COUNT\n MOVE COUNT,4\n MOVEA 4,COUNT\n"
                                        " .BYTE \"x\"\n MOVEA 5,LATE\n");
    EXPECT_EQ(v.code, hex_bytes("3C 01 15 E9 8C 24 00 FF  3C 01 15 E9 AC 24 00 FF  3C 04 15 E9 24 84 00 FF"
                                "78 00 00 00  3C 05 15 E9 24 A5 00 FF"));
    EXPECT_EQ(v.seeks, (std::vector<ObjRecord>{{"COUNT", 0}, {"COUNT", 8}, {"COUNT", 16}, {"LATE", 28}}));
    EXPECT_TRUE(v.vars.empty());
    EXPECT_EQ(v.fixups, 0);

    // The register may come through an equate; "$" means hexadecimal.
    ObjView e = assemble_ok("obj_move_equ", "T0 EQU 8\n MOVE T0,V\n MOVE V,$1F\n");
    EXPECT_EQ(code_words(e.code), (std::vector<uint32_t>{0x3C0115E9, 0x8C2800FF, 0x3C0115E9, 0xAC3F00FF}));
}

TEST(AssemblerObject, StringsAndBytesWithZeroFill) {
    ObjView v = assemble_ok("obj_string", " .STRING \"AB\"\n NOP\n .BYTE \"xyz\"\n .STRING \"\"\n"
                                          " .BYTE \"a,b;c\"\n");
    EXPECT_EQ(v.code, hex_bytes("41 42 00 00  00 00 00 00  78 79 7A 00  61 2C 62 3B  63 00 00 00"));

    // A string runs over line ends; the text after it is read as statements.
    ObjView w = assemble_ok("obj_string_lines", " .BYTE \"1\n2\" NOP\n");
    EXPECT_EQ(w.code, hex_bytes("31 0D 0A 32  00 00 00 00"));
}

TEST(AssemblerObject, DataWordsAndEquates) {
    ObjView v = assemble_ok("obj_dw", "DW FIRST\nDW SECOND\n MOVE 4,FIRST\n");
    EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"FIRST", 0}, {"SECOND", 4}}));
    EXPECT_EQ(v.code, hex_bytes("00 00 AB CD  00 00 AB CD  3C 01 15 E9  8C 24 00 FF"));
    EXPECT_EQ(v.seeks, (std::vector<ObjRecord>{{"FIRST", 8}}));

    // A second EQU of a name defines the old text: both A and 1 give 2.
    ObjView r = assemble_ok("obj_equ_redef", "A EQU 1\nA EQU 2\n ADDIU 4,4,A\n ADDIU 4,4,1\n");
    EXPECT_EQ(code_words(r.code), (std::vector<uint32_t>{0x24840002, 0x24840002}));

    // Everything before the last definition is skipped, without errors; an
    // EQU in a comment defines nothing.
    // C stays the decimal "digit" 'C' - 48 = 19.
    ObjView s = assemble_ok("obj_equ_skip", " ADD 1,2,3\n BOGUS\nB EQU 5\n; C EQU 6\n ADDIU 4,4,B\n ADDIU 4,4,C\n");
    EXPECT_EQ(code_words(s.code), (std::vector<uint32_t>{0x24840005, 0x24840013}));

    // The definitions pass skips exactly 1024 bytes after a comment's first
    // word when no line end comes first; the rest of the line is read for
    // definitions again. With 1022 x the skip takes "x... Q" and the EQU
    // names R; with 1023 it ends before Q. Q alone is 'Q' - 48 = 33.
    ObjView names_r = assemble_ok("obj_comment_1022", "R ; " + std::string(1022, 'x') + " Q EQU 7\n ADDIU 4,4,Q\n");
    EXPECT_EQ(code_words(names_r.code), (std::vector<uint32_t>{0x24840021}));
    ObjView names_q = assemble_ok("obj_comment_1023", "R ; " + std::string(1023, 'x') + " Q EQU 7\n ADDIU 4,4,Q\n");
    EXPECT_EQ(code_words(names_q.code), (std::vector<uint32_t>{0x24840007}));
}

TEST(AssemblerObject, LabelsAndBranchOffsets) {
    // BEQ at 0x100 to a label at 0x200 and BNE at 0x20C back to it.
    ObjView v = assemble_ok("obj_branches", nops(0x40) + " BEQ 1,2,TARGET\n" + nops(0x3F) + "TARGET: NOP\n" +
                                                nops(2) + " BNE 3,4,TARGET\n");
    std::vector<uint32_t> w = code_words(v.code);
    ASSERT_EQ(w.size(), 0x84u);
    EXPECT_EQ(w[0x40], 0x1022003Fu);
    EXPECT_EQ(w[0x83], 0x1464FFFCu);

    // The first of two labels wins. A branch to a name that is also an
    // equate goes to the label named by the equate's text.
    ObjView d = assemble_ok("obj_dup_label", "X EQU 4\nL: NOP\nL: NOP\nX: NOP\n4: NOP\n BEQ 0,0,L\n"
                                             " BEQ 0,0,X\nlab: NOP\n BEQ 0,0,lab\n");
    std::vector<uint32_t> dw = code_words(d.code);
    ASSERT_EQ(dw.size(), 8u);
    EXPECT_EQ(dw[4], 0x1000FFFBu);  // to the first L, at 0
    EXPECT_EQ(dw[5], 0x1000FFFDu);  // to "4", at 12, not to X at 8
    EXPECT_EQ(dw[7], 0x1000FFFEu);
}

TEST(AssemblerObject, PositionsAfterBytes) {
    // After three bytes a label, a PROC, a CALL and a MOVE name offset 4;
    // .TAG takes the byte position itself.
    ObjView v = assemble_ok("obj_after_bytes", " .BYTE \"abc\"\n .TAG \"T\"\nL: PROC P\n BEQ 0,0,L\n");
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{"P", 4}}));
    EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"T", 3}}));
    EXPECT_EQ(v.code, hex_bytes("61 62 63 00  10 00 FF FF"));

    ObjView c = assemble_ok("obj_call", " .BYTE \"a\"\n CALL f\n NOP\n CALL g\n");
    EXPECT_EQ(c.calls, (std::vector<ObjRecord>{{"f", 4}, {"g", 12}}));
    EXPECT_EQ(c.code, hex_bytes("61 00 00 00  0C 00 00 01  00 00 00 00  0C 00 00 01"));
}

TEST(AssemblerObject, ProceduresVariablesAndIncludedFiles) {
    ObjView v = assemble_ok("obj_procs", " PROC one\n NOP\n PROC two\n PROC three\n RETF\n"
                                         " XPROC ext 0x80001000\n XVAR screen, 0xA4400000\n"
                                         " XVAR near 10h\n .FILE \"data.bin\"\n .TAG \"after\"\n",
                            {{"data.bin", hex_bytes("01 02 03 04 05")}});
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{"one", 0}, {"two", 4}, {"three", 4}, {"ext", 0x80001000}}));
    EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"screen", 0xA4400000}, {"near", 0x10}, {"after", 13}}));
    EXPECT_EQ(v.code, hex_bytes("00 00 00 00  03 E0 00 08  01 02 03 04  05 00 00 00"));
}

TEST(AssemblerObject, NamesAtTheirLongestLink) {
    std::string name27(27, 'p');
    std::string label29(29, 'l');
    ObjView v = assemble_ok("obj_long_ok", " PROC " + name27 + "\n" + label29 + ": NOP\n BEQ 0,0," + label29 + "\n");
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{name27, 0}}));
    EXPECT_EQ(code_words(v.code)[1], 0x1000FFFEu);
}

TEST(AssemblerObject, PositionsPastSixtyFourKilobytes) {
    // Positions stay whole beyond 65,535: calls, procedures and branches
    // across the 64 KiB mark are placed exactly.
    std::string src = " .FILE \"pad.bin\"\nNEAR: PROC high\n CALL far\n BEQ 0,0,NEAR\n BEQ 0,0,BACK\n";
    std::vector<uint8_t> pad(0xFFFC, 0);
    ObjView v = assemble_ok("obj_64k", "BACK: NOP\n" + src, {{"pad.bin", pad}});
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{"high", 0x10000}}));
    EXPECT_EQ(v.calls, (std::vector<ObjRecord>{{"far", 0x10000}}));
    std::vector<uint32_t> w = code_words(v.code);
    ASSERT_EQ(w.size(), 0x4003u);
    EXPECT_EQ(w[0x4001], 0x1000FFFEu);
    EXPECT_EQ(w[0x4002], 0x1000BFFDu);  // (0 - 0x1000C) / 4
}

TEST(AssemblerObject, FailedRunKeepsTheExistingObject) {
    std::string dir = scratch_dir("asm_keep_existing");
    write_text(dir + "/src.asm", crlf(" NOP\n FOO\n"));
    std::vector<uint8_t> old = hex_bytes("DE AD BE EF");
    write_file(dir + "/out.obj", old);
    ToolResult r = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir + "/out.obj"), old);

    // A good run replaces it.
    write_text(dir + "/src.asm", crlf(" NOP\n"));
    r = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir + "/out.obj").size(), 19u);
}

TEST(AssemblerObject, TheDocumentedExampleAssembles) {
    // The complete example of docs/assembler.md, taken from its indented block.
    std::string doc = read_text(std::string(TEST_SOURCE_DIR) + "/../docs/assembler.md");
    size_t start = doc.find("`blink.asm`");
    ASSERT_NE(start, std::string::npos);
    start = doc.find("\n\n", start) + 2;
    size_t end = doc.find("\nAssemble it", start);
    ASSERT_NE(end, std::string::npos);
    std::string src;
    for (size_t at = start; at < end;) {
        size_t nl = doc.find('\n', at);
        std::string line = doc.substr(at, nl - at);
        src += (line.size() >= 4 ? line.substr(4) : "") + "\n";
        at = nl + 1;
    }
    ObjView v = assemble_ok("obj_doc_example", src);
    EXPECT_EQ(v.procs, (std::vector<ObjRecord>{{"blink", 4}}));
    EXPECT_EQ(v.calls, (std::vector<ObjRecord>{{"show", 0x2C}}));
    EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"ticks", 0}, {"vi_status", 0xA4400000}}));
    EXPECT_EQ(v.seeks, (std::vector<ObjRecord>{{"ticks", 0x0C}, {"ticks", 0x24}}));
    EXPECT_EQ(word_at(v.code, 0x1C), 0x1C80FFFDu);  // BGTZ back to "again"
}
