// Problem lines on stderr ("FILE:LINE: error: TEXT"), the same for CR LF and
// LF sources, beside the console text that stays as it was.
#include <gtest/gtest.h>

#include "compile_helpers.h"
#include "diagnostics.h"

namespace {

struct Faulty {
    const char* what;
    std::string source;    // LF form; also compiled in CR LF form
    std::string messages;  // the console's message lines behind "Processing Code:"
    std::string errors;    // stderr, exactly
};

const Faulty FAULTY[] = {
    {"undefined operand at the line it is read", "u32 x;\nvoid main() {\n x = 1 +\n  y;\n}\n",
     "Error:Undefined symbol 'y'\n", "SRC.C:4: error: undefined symbol 'y'\n"},
    {"undefined target at the line its statement begins", "void main() {\n\n score =\n 1;\n}\n",
     "Error:Undefined symbol 'score'\n", "SRC.C:3: error: undefined symbol 'score'\n"},
    {"undefined address operand", "u32 x;\nvoid main() {\n x = &nothing;\n}\n",
     "Error:Undefined symbol '&nothing'\n", "SRC.C:3: error: undefined symbol '&nothing'\n"},
    {"missing labels at their gotos", "void main() {\n goto nowhere;\nhere:\n goto here;\n\n goto gone;\n}\n",
     "Error Can't find label (nowhere) [0:0]\nError Can't find label (gone) [0:2]\n",
     "SRC.C:2: error: can't find label 'nowhere'\nSRC.C:6: error: can't find label 'gone'\n"},
    {"a counted error with its line", "u32 x;\nvoid main() {\n x <= 1;\n}\n",
     "Error (Line 3): '<=' is not an assignment\n", "SRC.C:3: error: '<=' is not an assignment\n"},
    {"errors in the order found", "u32 x;\n}\nvoid main() {\n x = q;\n",
     "Error (Line 2): '}' without an open block\nError:Undefined symbol 'q'\nError (Line 5): source ends inside a block\n",
     "SRC.C:2: error: '}' without an open block\nSRC.C:4: error: undefined symbol 'q'\n"
     "SRC.C:5: error: source ends inside a block\n"},
    {"control characters of a name written escaped", "u32 x;\nvoid main() {\n x\t= 1;\n}\n",
     "Error:Undefined symbol 'x\t'\n", "SRC.C:3: error: undefined symbol 'x\\t'\n"},
    {"a line end kept in a statement head", "void main() {\n total\n = 1;\n}\n",
     "Error:Undefined symbol 'total\r\n'\n", "SRC.C:2: error: undefined symbol 'total\\r\\n'\n"},
};

TEST(CompilerDiagnostics, FaultySourcesGiveOneStderrLinePerProblem) {
    for (const Faulty& f : FAULTY) {
        for (bool dos : {false, true}) {
            Compiled c = compile_text("faulty", dos ? crlf(f.source) : f.source);
            SCOPED_TRACE(std::string(f.what) + (dos ? " (CR LF)" : " (LF)"));
            EXPECT_EQ(c.status, 1);
            EXPECT_FALSE(c.written);
            EXPECT_EQ(c.errors, f.errors);
            EXPECT_NE(c.output.find("Processing Code:" + f.messages + "\nProcessed"), std::string::npos) << c.output;
        }
    }
}

TEST(CompilerDiagnostics, CleanSourceWritesNothingOnStderr) {
    Compiled c = compile_text("clean", "u32 n;\nvoid main() {\ntop:\n n += 1;\n if (n < 3) {\n  goto top;\n }\n}\n");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.errors, "");
    EXPECT_NE(c.output.find(console("", 1, 1, 8, 0) + "Writing OUT.OBJ:\n"), std::string::npos) << c.output;
}

TEST(CompilerDiagnostics, HelpAndVersionExitZeroWithoutTouchingFiles) {
    std::string d = scratch_dir("help_version");
    ToolResult help = run_tool(tool_path("karvel"), {"--help"}, d, true);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: karvel SRC.C DEST.OBJ\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("Exit status: 0 when the object file was written; 1"), std::string::npos);
    EXPECT_EQ(help.errors, "");
    ToolResult version = run_tool(tool_path("karvel"), {"--version"}, d, true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("karvel (n64cart) ") + TOOLCHAIN_VERSION + "\n");
    EXPECT_FALSE(file_exists(d + "/--help"));
    // Beside other arguments they are file names, as before.
    ToolResult named = run_tool(tool_path("karvel"), {"--help", "OUT.OBJ"}, d, true);
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.output, "KARVEL Ver 1.00\nError Can't open file (--help)\n");
}

// Line feeds are read as CR LF while scanning, not stored twice: an LF
// source close to the size limit compiles, with every line feed counted.
TEST(CompilerDiagnostics, LongLineFeedSourceFitsAndCountsItsLines) {
    std::string source = "u32 x;\nvoid main() {\n x = 1;\n}\n" + std::string(599995, '\n');
    source += "//" + std::string(399971, 'c') + "\n";  // the comment's line feed is not counted
    ASSERT_EQ(source.size(), 1000000u);
    Compiled c = compile_text("long_lf", source);
    EXPECT_EQ(c.status, 0) << c.output.substr(0, 200);
    EXPECT_NE(c.output.find("\t599999 line(s)\n"), std::string::npos) << c.output;
    Compiled small = compile_text("short_lf", "u32 x;\nvoid main() {\n x = 1;\n}\n");
    EXPECT_EQ(c.object.code, small.object.code);
}

// "void" drops the one character behind it, and a lone LF reads as CR LF:
// the CR is dropped and the line feed is counted, in both forms.
TEST(CompilerDiagnostics, VoidBeforeALineEndCountsTheLineInBothForms) {
    const std::string source = "void\nmain() {\n}\n";
    for (const std::string& text : {source, crlf(source)}) {
        Compiled c = compile_text("void_lf", text);
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(c.output, console("", 0, 0, 3, 0) + "Writing OUT.OBJ:\n\t32 bytes (20)\n");
    }
}

}  // namespace
