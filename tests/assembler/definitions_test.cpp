// The definitions pass reads the whole source word by word, straight out of
// the page the source window shows where it can: words and blank runs next
// to a 16 KiB page's edge, keywords that an equate names or makes, and the
// reads a comment may take give the same definitions and line numbers as
// byte by byte.
#include <gtest/gtest.h>

#include "asm_run.h"
#include "tool_run.h"

namespace {

// Spaces that put the text behind them at source offset at (for the LF form).
std::string pad_to(const std::string& before, size_t at) { return before + std::string(at - before.size(), ' '); }

}  // namespace

TEST(AssemblerDefinitions, WordsAtThePagesEdgeDefineAlike) {
    // A stray word first, blank lines with several line feeds in a run, the
    // equate loop's error (its line counted from the file's start), then the
    // definitions placed around offset 16384 (one line before in CR LF form).
    const std::string head = "x\n\n \n\t\nP EQU Q\nQ EQU P\n P\n";
    for (size_t at = 16384 - 34; at <= 16384 + 2; at += 4) {
        for (const char* defs : {"AB EQU 9\nDW VAR\n", "DW VAR\nAB EQU 9\n", "DW\nVAR\nAB\nEQU\n9\n"}) {
            std::string source = pad_to(head, at) + defs + " ADDIU 4,4,AB\n";
            for (bool dos : {false, true}) {
                SCOPED_TRACE(std::to_string(at) + (dos ? " CR LF " : " LF ") + defs);
                AsmRun r = assemble("defs_page_edge", dos ? crlf(source) : source);
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.output.find("Processing EQUS:\nError Equate loop (Line 7): 'P'\n"), std::string::npos)
                    << r.output;
                EXPECT_NE(r.output.find("Processed 3 Equates\n"), std::string::npos) << r.output;
                EXPECT_EQ(r.errors, "src.asm:7: error: equate loop 'P'\nsrc.asm:1: warning: 'x' stands before the last "
                                    "EQU or DW definition and is never assembled; put definitions first\n");
            }
        }
    }
    // Without the loop the same layout assembles: the variable first, the
    // equate's value in the code.
    for (size_t at : {size_t{16383}, size_t{16384}, size_t{16385}}) {
        std::string source = pad_to("", at) + "DW VAR\nAB EQU 9\n ADDIU 4,4,AB\n";
        AsmRun r = assemble("defs_page_edge_ok", source);
        ASSERT_EQ(r.status, 0) << r.output;
        ObjView v = parse_obj(r.obj);
        EXPECT_EQ(v.vars, (std::vector<ObjRecord>{{"VAR", 0}}));
        EXPECT_EQ(code_words(v.code), (std::vector<uint32_t>{0x0000ABCD, 0x24840009}));
    }
}

TEST(AssemblerDefinitions, RunsOfPlainWordsKeepTheLineCount) {
    // Plain words and comments of many lengths (31, 32 and 33 bytes among
    // them, comments longer than 64 bytes), blanks and blank lines, shifted
    // byte by byte so that words and line ends fall at every offset of the
    // source's reads: the loop's error names the line it is on. With and
    // without comments, and before any equate is known as well as after;
    // words that begin like DW or EQU ("d", "e") are among them.
    for (bool comments : {true, false}) {
        std::string filler;
        size_t lines = 0;
        for (size_t i = 0; i < 120; i++, lines++) {
            filler += std::string(i % 37 + 1, i % 11 == 0 ? 'd' : i % 13 == 0 ? 'E' : 'z') + (i % 4 == 0 ? "\t" : " ") +
                      std::string(i * 7 % 35 + 1, 'y');
            if (comments && i % 3 != 0) filler += " ;" + std::string(i * 3 % 90, 'c');
            filler += i % 5 == 0 ? "\n\n" : "\n";
            lines += i % 5 == 0;
        }
        for (bool equates_first : {true, false}) {
            for (size_t shift = 0; shift < 64; shift += equates_first ? 9 : 1) {
                std::string loop = "P EQU Q\nQ EQU P\n";
                std::string source = equates_first ? "x\n" + loop + std::string(shift, ' ') + filler + " P\nAB EQU 9\n"
                                                   : "x\n" + filler + std::string(shift, ' ') + loop + " P\nAB EQU 9\n";
                std::string line = std::to_string(4 + lines);
                for (bool dos : {false, true}) {
                    SCOPED_TRACE(std::to_string(shift) + (dos ? " CR LF" : " LF") + (comments ? " comments" : "") +
                                 (equates_first ? " equates first" : ""));
                    AsmRun r = assemble("defs_plain_runs", dos ? crlf(source) : source);
                    EXPECT_EQ(r.status, 1);
                    EXPECT_NE(r.output.find("Error Equate loop (Line " + line + "): 'P'\n"), std::string::npos)
                        << r.output;
                    EXPECT_NE(r.output.find("Processed 3 Equates\n"), std::string::npos) << r.output;
                    EXPECT_EQ(r.errors, "src.asm:" + line +
                                            ": error: equate loop 'P'\nsrc.asm:1: warning: 'x' stands before the "
                                            "last EQU or DW definition and is never assembled; put definitions first\n");
                }
            }
        }
    }
}

TEST(AssemblerDefinitions, KeywordsAreTestedAfterSubstitution) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<ObjRecord> vars;
        std::vector<uint32_t> code;
    };
    const Case cases[] = {
        // Q names DW, then DW itself names 7: a later DW is a plain word,
        // dw (another name) still defines a variable.
        {"an equate named DW", "Q EQU DW EQU 7\nDW V\ndw W\n ADDIU 4,4,DW\n", {{"W", 0}}, {0x0000ABCD, 0x24840007}},
        {"an equate whose text is EQU", "X EQU EQU\nY X 9\n ADDIU 4,4,Y\n", {}, {0x24840009}},
        {"a name of 32 bytes", std::string(32, 'N') + " EQU 5\n ADDIU 4,4," + std::string(32, 'N') + "\n", {},
         {0x24840005}},
        {"a name of bytes from 0x80", "\x80\xff EQU 3\n ADDIU 4,4,\x80\xff\n", {}, {0x24840003}},
        {"names alike but for the middle", "RAB EQU 3\n ADDIU 4,4,RXB\n", {}, {0x24840000 + ('R' - 48) * 100 +
                                                                             ('X' - 48) * 10 + ('B' - 48)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsmRun r = assemble("defs_keywords", c.source);
        ASSERT_TRUE(r.wrote) << r.output;
        ObjView v = parse_obj(r.obj);
        EXPECT_EQ(v.vars, c.vars);
        EXPECT_EQ(code_words(v.code), c.code);
    }
}

TEST(AssemblerDefinitions, CommentsHideAtMost1024Reads) {
    // The comment word, then up to 1024 reads: with k bytes before " A EQU 5"
    // the reads end inside the line (A stays undefined and reads as the
    // number 17), just behind "A " (EQU then has no word to name), or before
    // A (A is defined).
    struct Case {
        size_t k;
        uint32_t word;  // 0: the run fails
    };
    for (const Case& c : {Case{900, 0x24840011}, Case{1019, 0x24840011}, Case{1021, 0}, Case{1023, 0x24840005},
                          Case{1100, 0x24840005}}) {
        std::string source = "; " + std::string(c.k, 'c') + " A EQU 5\n ADDIU 4,4,A\n";
        for (bool dos : {false, true}) {
            SCOPED_TRACE(std::to_string(c.k) + (dos ? " CR LF" : " LF"));
            AsmRun r = assemble("defs_comment_reads", dos ? crlf(source) : source);
            if (c.word == 0) {
                EXPECT_EQ(r.errors.rfind("src.asm:1: error: missing name 'EQU'\n", 0), 0u) << r.errors;
                continue;
            }
            ASSERT_TRUE(r.wrote) << r.output;
            EXPECT_EQ(code_words(parse_obj(r.obj).code), std::vector<uint32_t>{c.word});
        }
    }
}
