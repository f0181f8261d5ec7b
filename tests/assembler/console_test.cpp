// Console text of whole runs, compared exactly.
#include <gtest/gtest.h>

#include <filesystem>

#include "asm_run.h"
#include "tool_run.h"

TEST(AssemblerConsole, SuccessfulRun) {
    AsmRun r = assemble("console_ok", crlf("N EQU 4\n"
                                           "DW COUNT\n"
                                           " PROC main\n"
                                           "LOOP: ADDIU N,N,1\n"
                                           " BNE N,0,LOOP\n"
                                           " NOP\n"
                                           " RETF\n"
                                           " NOP\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, console_head() +
                            "Processed 1 Equates\n"
                            "Processing Code:\n"
                            "Processed 1 Labels & 1 gotos\n"
                            "Compiled:\n"
                            "\t7 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t0 error(s)\n"
                            "Writing out.obj:\n"
                            "\t24 bytes (18)\n"
                            "Done.");
    EXPECT_TRUE(r.wrote);
}

TEST(AssemblerConsole, SyntaxErrorsCountLinesFromTheCodeSection) {
    // The code section starts on the line of the last definition (line 1);
    // the line end inside the string is not counted.
    AsmRun r = assemble("console_syntax", crlf("X EQU 1\n"
                                               " NOP\n"
                                               " FOO 1,2\n"
                                               " .STRING \"a\nb;c\"\n"
                                               " BAR\n"
                                               "; comment\n"
                                               " ADD 4,5,6 ; fine\n"
                                               "\tBAZ X ; more\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, console_head() +
                            "Processed 1 Equates\n"
                            "Processing Code:\n"
                            "Syntax Error (Line 3): 'FOO 1,2'\n"
                            "Syntax Error (Line 5): 'BAR'\n"
                            "Syntax Error (Line 8): 'BAZ X ; more'\n"
                            "\n"
                            "Processed 0 Labels & 0 gotos\n"
                            "Compiled:\n"
                            "\t8 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t3 error(s)\n");
    EXPECT_FALSE(r.wrote);
}

TEST(AssemblerConsole, SyntaxErrorOnTheLastLineWithoutLineEnd) {
    AsmRun r = assemble("console_syntax_eof", " NOP\r\n WHAT 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, console_head() +
                            "Processed 0 Equates\n"
                            "Processing Code:\n"
                            "Syntax Error (Line 2): 'WHAT 1'\n"
                            "\n"
                            "Processed 0 Labels & 0 gotos\n"
                            "Compiled:\n"
                            "\t1 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t1 error(s)\n");
}

TEST(AssemblerConsole, UnresolvedLabelFollowsProcessingCode) {
    AsmRun r = assemble("console_label", crlf(" BEQ 1,2,NOWHERE\n NOP\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, console_head() +
                            "Processed 0 Equates\n"
                            "Processing Code:Error Can't find label (NOWHERE) [0:0]\n"
                            "\n"
                            "Processed 0 Labels & 1 gotos\n"
                            "Compiled:\n"
                            "\t2 line(s)\n"
                            "\t0 warning(s)\n"
                            "\t1 error(s)\n");
    EXPECT_FALSE(r.wrote);
}

TEST(AssemblerConsole, UnresolvedLabelNamesPageAndSlot) {
    std::string src = "L:\n";
    for (int i = 0; i < 512; i++) src += " BNE 1,2,L NOP\n";  // each delay slot filled
    src += " BEQ 1,2,MISSING\n";
    AsmRun r = assemble("console_label_page", crlf(src));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Processing Code:Error Can't find label (MISSING) [1:0]\n\n"
                            "Processed 1 Labels & 513 gotos\n"),
              std::string::npos)
        << r.output;
}

TEST(AssemblerConsole, FileTooBigAtOneMebibyte) {
    std::string src(1048576, ' ');
    AsmRun r = assemble("console_too_big", src);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "MIXOR Ver 1.00\n~~(111 Instructions)~~\nLoading src.asm:FILE TOO BIG");
    EXPECT_FALSE(r.wrote);

    // One byte less loads; its last byte is a RETF's line end.
    std::string fits(1048575 - 7, ' ');
    fits += " RETF\r\n";
    AsmRun ok = assemble("console_fits", fits);
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_EQ(ok.output.substr(0, console_head().size()), console_head());
    EXPECT_EQ(code_words(parse_obj(ok.obj).code), std::vector<uint32_t>{0x03E00008});
}

TEST(AssemblerConsole, UsageForWrongArgumentCounts) {
    std::string mixor = tool_path("mixor");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a.asm"}, {"a.asm", "b.obj", "c"}}) {
        ToolResult r = run_tool(mixor, args, "", true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "MIXOR Ver 1.00\n\nUsage: " + mixor + " [src.ASM] [dest.OBJ]\n");
    }
}

TEST(AssemblerConsole, LongFileNamesArePrintedWhole) {
    // Paths longer than any fixed line buffer, in "Loading" and "Writing".
    std::string dir = scratch_dir("asm_console_long_names");
    std::string sub;
    for (int i = 0; i < 6; i++) sub += std::string(200, 'd' + static_cast<char>(i)) + "/";
    std::filesystem::create_directories(dir + "/" + sub);
    write_text(dir + "/" + sub + "s.asm", crlf(" NOP\n"));
    ToolResult r = run_tool(tool_path("mixor"), {sub + "s.asm", sub + "o.obj"}, dir, true);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "MIXOR Ver 1.00\n~~(111 Instructions)~~\nLoading " + sub +
                            "s.asm:Done\nProcessing EQUS:Processed 0 Equates\nProcessing Code:\n"
                            "Processed 0 Labels & 0 gotos\nCompiled:\n\t1 line(s)\n\t0 warning(s)\n"
                            "\t0 error(s)\nWriting " +
                            sub + "o.obj:\n\t4 bytes (4)\nDone.");
}
