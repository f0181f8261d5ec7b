// Problem lines on stderr ("FILE:LINE: error: TEXT"), the same for CR LF and
// LF sources, beside the console text that stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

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
    // The end of the source is on its last line, whose line feed ends the file.
    {"errors in the order found", "u32 x;\n}\nvoid main() {\n x = q;\n",
     "Error (Line 2): '}' without an open block\nError:Undefined symbol 'q'\nError (Line 4): source ends inside a block\n",
     "SRC.C:2: error: '}' without an open block\nSRC.C:4: error: undefined symbol 'q'\n"
     "SRC.C:4: error: source ends inside a block\n"},
    {"control characters of a name written escaped", "u32 x;\nvoid main() {\n x\t= 1;\n}\n",
     "Error:Undefined symbol 'x\t'\n", "SRC.C:3: error: undefined symbol 'x\\t'\n"},
    {"a line end kept in a statement head", "void main() {\n total\n = 1;\n}\n",
     "Error:Undefined symbol 'total\r\n'\n", "SRC.C:2: error: undefined symbol 'total\\r\\n'\n"},
    // Statements of other C dialects: one error each, at the line of its word.
    {"while", "u32 x;\nvoid main() {\n while (x < 3) {\n  x += 1;\n }\n}\n",
     "Error (Line 3): the language has no 'while'; use if and goto\n",
     "SRC.C:3: error: the language has no 'while'; use if and goto\n"},
    {"for, its semicolons inside the parentheses", "u32 i;\nvoid main() {\n for (i = 0; i < 3; i++) {\n }\n}\n",
     "Error (Line 3): the language has no 'for'; use a label, if and goto\n",
     "SRC.C:3: error: the language has no 'for'; use a label, if and goto\n"},
    {"else behind the brace", "u32 x;\nvoid main() {\n if (x) {\n  x = 1;\n } else {\n  x = 2;\n }\n}\n",
     "Error (Line 5): the language has no 'else'; use a second if with the opposite condition\n",
     "SRC.C:5: error: the language has no 'else'; use a second if with the opposite condition\n"},
    {"else if on the line after the brace", "u32 x;\nvoid main() {\n if (x) {\n }\n\n else if (x < 2) {\n  x = 1;\n }\n}\n",
     "Error (Line 6): the language has no 'else'; use a second if with the opposite condition\n",
     "SRC.C:6: error: the language has no 'else'; use a second if with the opposite condition\n"},
    {"else before a statement without braces", "u32 x;\nvoid main() {\n if (x) {\n }\n else x = 2;\n}\n",
     "Error (Line 5): the language has no 'else'; use a second if with the opposite condition\n",
     "SRC.C:5: error: the language has no 'else'; use a second if with the opposite condition\n"},
    {"do with its while", "u32 x;\nvoid main() {\n do {\n  x += 1;\n } while (x < 3);\n}\n",
     "Error (Line 3): the language has no 'do'; use a label, if and goto\n",
     "SRC.C:3: error: the language has no 'do'; use a label, if and goto\n"},
    {"switch", "u32 x;\nvoid main() {\n switch (x) {\n case 1:\n  x = 2;\n }\n}\n",
     "Error (Line 3): the language has no 'switch'; use one if block for each case\n",
     "SRC.C:3: error: the language has no 'switch'; use one if block for each case\n"},
    {"return with a value", "u32 x;\nvoid f() {\n return x + 1;\n}\nvoid g() {\n return(x);\n}\n",
     "Error (Line 3): the language has no 'return' with a value; store the value in a variable\n"
     "Error (Line 6): the language has no 'return' with a value; store the value in a variable\n",
     "SRC.C:3: error: the language has no 'return' with a value; store the value in a variable\n"
     "SRC.C:6: error: the language has no 'return' with a value; store the value in a variable\n"},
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

struct Warned {
    const char* what;
    std::string source;  // LF form; also compiled in CR LF form
    std::string twin;    // a source without the warning that gives the same object ("" when hex is given)
    std::string hex;     // else the object's bytes
    int line;
    std::string text;
};

const std::string MAIN = "u32 x;\nu32 a;\nvoid main() {\n";
const std::string END = "}\n";

const Warned WARNED[] = {
    {"hexadecimal number", MAIN + " x = 0xFF;\n" + END, MAIN + " x = 7442;\n" + END, "", 4,
     "number '0xFF' holds characters other than decimal digits; it compiles as 7442"},
    {"exponent", MAIN + " x = a +\n 1e3;\n" + END, MAIN + " x = a + 633;\n" + END, "", 5,
     "number '1e3' holds characters other than decimal digits; it compiles as 633"},
    {"number beyond 32 bits", MAIN + " x = 4294967296;\n" + END, MAIN + " x = 0;\n" + END, "", 4,
     "number '4294967296' does not fit in 32 bits; it compiles as 0"},
    {"array size with a blank", "u8 b[4 ];\n", "u8 b[24];\n", "", 1,
     "array size '4 ' holds characters other than decimal digits; it counts as 24"},
    {"increment", MAIN + " x++;\n" + END, MAIN + END, "", 4, "statement 'x++' compiles nothing"},
    {"bare return", MAIN + " return;\n" + END, MAIN + END, "", 4,
     "'return' compiles nothing: a procedure returns at its closing brace"},
    {"two names in one declaration", "u32 a, b;\n", "",
     "53 0000 0000 0001 612C6200 00000000 0000 0000 00000004 00000000", 1,
     "'a,b' is one name holding ',', which no expression can name; declare one variable per statement"},
    {"declared name beginning with a digit", "u32 2nd;\n", "",
     "53 0000 0000 0001 326E6400 00000000 0000 0000 00000004 00000000", 1,
     "declared name '2nd' begins with a digit; an expression reads it as a number"},
    {"declaration without a name", "u32 ;\n", "", "53 0000 0000 0001 00 00000000 0000 0000 00000004 00000000", 1,
     "declaration without a name"},
    {"initial value", "u32 y = 5;\n", "u32 y;\n", "", 1,
     "a declaration takes no initial value: 'y' starts at 0 and the rest up to ';' compiles nothing"},
    {"doubled operator without code", MAIN + " x = a ** 2;\n" + END, MAIN + " x = a;\n" + END, "", 4,
     "'**' compiles nothing here, so the operand '2' behind it is dropped"},
    {"blank before a parameter comma", "void f(u32 p , u32 q) {\n}\n", "void f(u32 p) {\n}\n", "", 1,
     "a blank before ',' ends the parameter list after 'p'"},
    {"unknown first parameter type", "void g(int z) {\n}\n", "void g() {\n}\n", "", 1,
     "'int' is not a type word, so the list ends there: no parameters"},
    {"second declaration", "u32 x;\n\nu32 x;\n", "",
     "53 0000 0000 0002 7800 00000000 7800 00000004 0000 0000 00000008 00000000 00000000", 3,
     "'x' is declared again; every use refers to its first declaration"},
    {"second label", "void main() {\ntop:\ntop:\n goto top;\n}\n", "void main() {\ntop:\n goto top;\n}\n", "", 3,
     "label 'top' is defined again; gotos reach its first definition"},
    {"a call without its ';' runs on into the next", MAIN + " fill_rect(0, 0, 10, 10, 65535)\n debug_print(\"done\");\n" + END,
     MAIN + " fill_rect(0, 0, 10, 10, 65535)\n                    ;\n" + END, "", 4,
     "no ';' after 'fill_rect(...)' on line 4: the statement runs on to the ';' on line 5, and "
     "'debug_print(\"done\")' before it compiles nothing"},
    {"a call without its ';' before an assignment", MAIN + " f(1)\n x = 2;\n}\nvoid g() {\n" + END,
     MAIN + " f(1)\n       ;\n}\nvoid g() {\n" + END, "", 4,
     "no ';' after 'f(...)' on line 4: the statement runs on to the ';' on line 5, and 'x = 2' before it compiles "
     "nothing"},
};

// A warning changes neither the object nor the exit status; it is counted
// and printed like an error line, and written to stderr.
TEST(CompilerDiagnostics, EachWarningKeepsTheObjectAndIsCounted) {
    for (const Warned& w : WARNED) {
        std::vector<uint8_t> expected = hex_bytes(w.hex);
        if (!w.twin.empty()) {
            Compiled twin = compile_text("warned_twin", w.twin);
            ASSERT_EQ(twin.status, 0) << w.what;
            EXPECT_EQ(twin.errors, "") << w.what;
            expected = twin.bytes;
        }
        for (bool dos : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (dos ? " (CR LF)" : " (LF)"));
            Compiled c = compile_text("warned", dos ? crlf(w.source) : w.source);
            std::string line = std::to_string(w.line);
            EXPECT_EQ(c.status, 0);
            EXPECT_EQ(c.bytes, expected);
            EXPECT_EQ(c.errors, "SRC.C:" + line + ": warning: " + w.text + "\n");
            EXPECT_NE(c.output.find("Processing Code:Warning (Line " + line + "): " + w.text +
                                    "\n\nProcessed "),
                      std::string::npos)
                << c.output;
            EXPECT_NE(c.output.find("\t1 warning(s)\n\t0 error(s)\nWriting OUT.OBJ:\n"), std::string::npos) << c.output;
        }
    }
}

// The mistakes of a newcomer from C: each with its exact stderr lines (the
// notes are not counted and not on the console) and its status.
TEST(CompilerDiagnostics, NewcomerMistakesSayWhatToWrite) {
    struct Case {
        const char* what;
        std::string body;  // inside main, behind the declarations of x and y
        int status;
        std::string errors;
        int warnings;
    } cases[] = {
        {"==", " if (x == 3) {\n }\n", 1,
         "SRC.C:4: error: undefined symbol 'x==3'\n"
         "SRC.C:4: note: the language has no '=='; an if runs when its value is not 0: 'if (x - 3) { ... }' runs "
         "when x is not 3, 'if (x < 4) { if (x > 2) { ... } }' when it is 3\n", 0},
        {"!=", " if (x != 3) {\n }\n", 1,
         "SRC.C:4: error: undefined symbol 'x!=3'\n"
         "SRC.C:4: note: the language has no '!='; an if runs when its value is not 0: write 'if (x - 3) { ... }'\n", 0},
        {"!", " if (!x) {\n }\n", 1,
         "SRC.C:4: error: undefined symbol '!x'\n"
         "SRC.C:4: note: the language has no '!': to run a block when x is 0, write 'f = 1;', 'if (x) { f = 0; }' "
         "and 'if (f) { ... }'\n", 0},
        {"<=", " if (x <= 3) {\n }\n", 1,
         "SRC.C:4: error: undefined symbol '=3'\n"
         "SRC.C:4: note: the language has no '<=' or '>=' in expressions: write 'x < 4' for x <= 3 and 'x > 2' for "
         "x >= 3\n", 0},
        {"unary minus", " y = -5;\n", 1,
         "SRC.C:4: error: undefined symbol '-5'\n"
         "SRC.C:4: note: there is no unary minus: write '0 - 5' for -5 and '0 - x' for -x\n", 0},
        {"%", " y = x % 3;\n", 1,
         "SRC.C:4: error: undefined symbol 'x%3'\n"
         "SRC.C:4: note: the language has no '%': compute the remainder in steps, 'q = x / 3;' then 'r = x - q * "
         "3;'\n", 0},
        {"an undefined name without a C habit has no note", " y = z;\n", 1,
         "SRC.C:4: error: undefined symbol 'z'\n", 0},
        {"a runtime procedure with one argument too few", " fill_rect(x, y, 10, 10);\n", 0,
         "SRC.C:4: warning: 'fill_rect' of the runtime library takes 5 arguments, but this call passes 4\n", 1},
        {"a runtime procedure called right", " draw_text(x, y, \"A\", 65535);\n wait_vblank();\n", 0, "", 0},
        {"a procedure of the source, before and after its definition",
         " later(1, 2);\n}\nvoid later(u32 a) {\n}\nvoid again() {\n later();\n", 0,
         "SRC.C:9: warning: 'later' takes 1 argument, but this call passes 0\n"
         "SRC.C:4: warning: 'later' takes 1 argument, but this call passes 2\n", 2},
        {"a procedure of the source hides the runtime's of its name", " fill_rect(1);\n}\nvoid fill_rect(u32 a) {\n",
         0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Compiled r = compile_text("newcomer", "u32 x;\nu32 y;\nvoid main() {\n" + c.body + "}\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.errors, c.errors);
        std::string count = "\t";  // built by appending: GCC 12 warns wrongly about a literal added to a temporary
        count += std::to_string(c.warnings);
        count += " warning(s)\n";
        EXPECT_NE(r.output.find(count), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("note"), std::string::npos) << "notes stay off the console";
    }
}

TEST(CompilerDiagnostics, ARunOfNothingIsOneWarningUpToItsSemicolon) {
    // "x /* c */ = 1;" falls apart into pieces: the first is reported, the
    // ones behind it up to the ';' are not; the empty name is an error.
    Compiled c = compile_text("pieces", MAIN + " x /* c */ = 1;\n x--;\n" + END);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.output, console("Warning (Line 4): statement 'x/*' compiles nothing\n"
                                "Error:Undefined symbol ''\n"
                                "Warning (Line 5): statement 'x--' compiles nothing\n",
                                0, 0, 6, 1, 2));
    EXPECT_EQ(c.errors, "SRC.C:4: warning: statement 'x/*' compiles nothing\n"
                        "SRC.C:4: error: undefined symbol ''\n"
                        "SRC.C:5: warning: statement 'x--' compiles nothing\n");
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
    EXPECT_EQ(help.output.rfind("Usage: karvel [-g] [--listing FILE] [-q] SRC.C DEST.OBJ\n", 0), 0u) << help.output;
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

// runtime/procedures.txt, from which the compiler's argument-count warning
// for the runtime library is built, holds every PROC of the runtime's
// sources, each with the number of arguments its guide gives it.
TEST(CompilerDiagnostics, RuntimeProcedureTableCoversTheRuntime) {
    const std::string root = std::string(TEST_SOURCE_DIR) + "/..";
    std::map<std::string, int> table;
    std::istringstream rows(read_text(root + "/runtime/procedures.txt"));
    for (std::string line; std::getline(rows, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string name;
        int count = -1;
        row >> name >> count;
        table[name] = count;
    }
    for (const auto& entry : std::filesystem::directory_iterator(root + "/runtime")) {
        if (entry.path().extension() != ".asm") continue;
        std::istringstream source(read_text(entry.path().string()));
        for (std::string line; std::getline(source, line);) {
            std::istringstream words(line);
            std::string first, name;
            words >> first >> name;
            if (first == "PROC") {
                EXPECT_EQ(table.count(name), 1u) << name << " of " << entry.path();
            }
        }
    }
    // The guide's headings name each procedure with its arguments.
    std::istringstream guide(read_text(root + "/docs/runtime.md"));
    for (std::string line; std::getline(guide, line);) {
        if (line.rfind("### ", 0) != 0) continue;
        static const std::regex call(R"(([a-z_]+)\(([^)]*)\))");
        for (std::sregex_iterator m(line.begin(), line.end(), call), end; m != end; ++m) {
            std::string args = (*m)[2];
            int count = args.empty() ? 0 : 1 + static_cast<int>(std::count(args.begin(), args.end(), ','));
            ASSERT_EQ(table.count((*m)[1]), 1u) << (*m)[1];
            EXPECT_EQ(table[(*m)[1]], count) << (*m)[1];
        }
    }
}
