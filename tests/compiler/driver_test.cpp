// The compiler as a user runs it: console text, exit status, object bytes.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

const char* const WORKED_EXAMPLE =
    "u32 count;\n"
    "\n"
    "void main() {\n"
    "    count = count + 2;\n"
    "}\n";

const char* const WORKED_CODE =
    "00000000 27BDFFD8 AFBF0024 AFB00020 00004020 3C0115E9 8C2A00FF 000A4820"
    "01094020 3C0A0000 254A0002 000A4820 01094020 3C0115E9 AC2800FF 8FBF0024"
    "8FB00020 27BD0028 03E00008 00000000";

std::string success(const std::string& messages, int labels, int gotos, int lines, const std::string& obj,
                    const std::string& bytes) {
    return console(messages, labels, gotos, lines, 0) + "Writing " + obj + ":\n\t" + bytes + "\n";
}

TEST(CompilerDriver, WorkedExampleGivesTheDocumentedObjectAndConsole) {
    Compiled c = compile_text("worked_example", WORKED_EXAMPLE);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.output, success("", 0, 0, 5, "OUT.OBJ", "80 bytes (50)"));
    std::vector<uint8_t> expected = hex_bytes(
        "4D 0001 6D61696E00 00000004"   // PROCS: main at 4
        " 0000"                          // CALLS
        " 0001 636F756E7400 00000000"    // VARS: count at 0
        " 0002 636F756E7400 00000014 636F756E7400 00000034"  // SEEKS
        " 0000"                          // FIXUPS
        " 00000050");
    std::vector<uint8_t> code = hex_bytes(WORKED_CODE);
    expected.insert(expected.end(), code.begin(), code.end());
    ASSERT_EQ(c.bytes.size(), 134u);
    EXPECT_EQ(c.bytes, expected);
}

TEST(CompilerDriver, SummaryCountsLabelsGotosAndLines) {
    Compiled c = compile_text("summary",
                              "u32 n;\n"
                              "void main() {\n"
                              "top:\n"
                              "    n = n + 1;\n"
                              "    if (n < 3) {\n"
                              "        goto top;\n"
                              "    }\n"
                              "    goto done;\n"
                              "done:\n"
                              "    goto done;\n"
                              "}\n");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.output, success("", 2, 3, 11, "OUT.OBJ", "144 bytes (90)"));
}

TEST(CompilerDriver, EmptySourceGivesTheSmallestObject) {
    Compiled c = compile_text("empty", "");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.output, success("", 0, 0, 0, "OUT.OBJ", "0 bytes (0)"));
    EXPECT_EQ(c.bytes, hex_bytes("53 0000 0000 0000 0000 0000 00000000"));
}

TEST(CompilerDriver, UndefinedSymbolIsReportedOnTheProcessingLine) {
    Compiled c = compile_text("undefined", "void main() {\n    score = 1;\n}\n");
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.output, console("Error:Undefined symbol 'score'\n", 0, 0, 3, 1));
    EXPECT_FALSE(c.written);
}

TEST(CompilerDriver, EveryMissingLabelIsReported) {
    Compiled c = compile_text("missing_label",
                              "void main() {\n    goto nowhere;\nhere:\n    goto here;\n    goto gone;\n}\n");
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.output, console("Error Can't find label (nowhere) [0:0]\n"
                                "Error Can't find label (gone) [0:2]\n",
                                1, 3, 6, 2));
    EXPECT_FALSE(c.written);
}

TEST(CompilerDriver, MissingLabelMessagesNumberTheGotoByPageAndSlot) {
    std::string source = "void main() {\n";
    for (int i = 0; i < 512; i++) source += " goto here;\n";
    source += " goto gone;\nhere:\n}\n";
    Compiled c = compile_text("goto_513", source);
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.output.find("Processing Code:Error Can't find label (gone) [1:0]\n\nProcessed 1 Labels & 513 gotos\n"),
              std::string::npos)
        << c.output;
}

TEST(CompilerDriver, FailedRunLeavesAnExistingObjectAsItWas) {
    std::string d = scratch_dir("keeps_object");
    write_text(d + "/SRC.C", "void main() {\n    x = 1;\n}\n");
    write_text(d + "/OUT.OBJ", "previous contents");
    ToolResult t = run_tool(tool_path("karvel"), {"SRC.C", "OUT.OBJ"}, d);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.output.find("Writing"), std::string::npos);
    EXPECT_EQ(read_text(d + "/OUT.OBJ"), "previous contents");
}

TEST(CompilerDriver, UsageLineForAnyOtherArgumentCount) {
    std::string d = scratch_dir("usage");
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"A.C"}, {"A.C", "B.OBJ", "C"}}) {
        ToolResult t = run_tool(tool_path("karvel"), args, d);
        EXPECT_EQ(t.status, 1);
        EXPECT_EQ(t.output, "KARVEL Ver 1.00\n\nUsage: " + tool_path("karvel") + " [src.C] [dest.OBJ]\n");
    }
}

TEST(CompilerDriver, UnreadableSourceAndUnwritableObjectAreErrors) {
    std::string d = scratch_dir("unopenable");
    ToolResult t = run_tool(tool_path("karvel"), {"NONE.C", "OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.output, "KARVEL Ver 1.00\nError Can't open file (NONE.C)\n");
    EXPECT_EQ(t.errors, "NONE.C: error: can't open file\n");
    EXPECT_FALSE(file_exists(d + "/OUT.OBJ"));

    write_text(d + "/SRC.C", "u32 x;\n");
    t = run_tool(tool_path("karvel"), {"SRC.C", "nodir/OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.output, console("", 0, 0, 1, 0) + "Writing nodir/OUT.OBJ:Error Can't create file (nodir/OUT.OBJ)\n");
    EXPECT_EQ(t.errors, "nodir/OUT.OBJ: error: can't create file\n");
    // A directory reads as no source at all.
    t = run_tool(tool_path("karvel"), {".", "OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.output, "KARVEL Ver 1.00\nError Can't read file (.)\n");
    EXPECT_EQ(t.errors, ".: error: can't read file\n");
}

TEST(CompilerDriver, SourceOfOneMebibyteIsTooBig) {
    std::string d = scratch_dir("too_big");
    write_text(d + "/BIG.C", std::string(1048576, ' '));
    ToolResult t = run_tool(tool_path("karvel"), {"BIG.C", "OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.output, "KARVEL Ver 1.00\nFILE TOO BIG");
    EXPECT_EQ(t.errors, "BIG.C: error: file too big (1048576 bytes or more)\n");
    EXPECT_FALSE(file_exists(d + "/OUT.OBJ"));

    write_text(d + "/FITS.C", std::string(1048575, ' '));
    t = run_tool(tool_path("karvel"), {"FITS.C", "OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.errors, "");
    EXPECT_EQ(read_file(d + "/OUT.OBJ").size(), 15u);

    // The limit counts the file's own bytes: a lone line feed is one byte.
    write_text(d + "/LF.C", std::string(1048574, ' ') + "\n");
    t = run_tool(tool_path("karvel"), {"LF.C", "OUT.OBJ"}, d, true);
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.output.find("\t1 line(s)\n"), std::string::npos) << t.output;
}

TEST(CompilerDriver, LoneLineFeedsCompileExactlyAsCrLf) {
    // Line ends matter here: behind "void", inside a string literal, inside
    // a statement head, and in the line numbers of error messages.
    const std::string good =
        "u32 total;\n"
        "extern u8 out;\n"
        "void\n"
        "main() {\n"
        "    total = total\n"
        "        + 2; // two\n"
        "    print(\"a\nb\", 3);\n"
        "}\n";
    Compiled lf = compile_text("lf_good", good);
    Compiled cr = compile_text("crlf_good", crlf(good));
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(lf.output, cr.output);
    EXPECT_EQ(lf.bytes, cr.bytes);
    ASSERT_TRUE(lf.object.valid);
    // The string literal holds CR LF either way.
    EXPECT_NE(std::string(lf.object.code.begin(), lf.object.code.end()).find("a\r\nb"), std::string::npos);

    const std::string bad =
        "void main() {\n"
        "    total\n"
        "    = 1;\n"
        "    x = \"s\" y;\n"
        "}\n";
    lf = compile_text("lf_bad", bad);
    cr = compile_text("crlf_bad", crlf(bad));
    EXPECT_EQ(lf.status, 1);
    EXPECT_EQ(lf.output, cr.output);
    EXPECT_NE(lf.output.find("Error:Undefined symbol 'total\r\n'"), std::string::npos);
    EXPECT_NE(lf.output.find("Error (Line 4): string literal not followed by an operator\n"), std::string::npos);
}

}  // namespace
