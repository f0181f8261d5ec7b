// Sources the compiler refuses: each gives one error line, counts as an
// error, and no object file is written.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

std::string numbered(const std::string& before, const std::string& after, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += before + std::to_string(i) + after;
    return out;
}

struct Refusal {
    const char* what;
    std::string source;
    std::string message;  // a whole console line
    int errors = 1;
};

const std::string MAIN = "u32 x;\nvoid main() {\n";
const std::string END = "}\n";

const Refusal REFUSALS[] = {
    {"less-or-equal is no assignment", MAIN + " x <= 1;\n" + END, "Error (Line 3): '<=' is not an assignment"},
    {"greater-or-equal on an element", "u32 t[2];\nvoid main() {\n t[0] >= 1;\n}\n",
     "Error (Line 3): '>=' is not an assignment"},
    {"sixteen nested if blocks", MAIN + repeat(" if (1) {\n", 16) + repeat(" }\n", 16) + END,
     "Error (Line 18): more than 15 nested if blocks"},
    {"seventeen parameters", "void f(" + numbered("u32 p", ", ", 16) + "u32 last) {\n}\n",
     "Error (Line 1): more than 16 parameters"},
    {"257 string literals", "void main() {\n" + repeat(" f(\"s\");\n", 257) + "}\n",
     "Error (Line 258): more than 256 string literals"},
    {"strings of one procedure beyond the pool", "void main() {\n f(\"" + std::string(8000, 'a') + "\");\n f(\"" +
                                                     std::string(8382, 'b') + "\");\n}\n",
     "Error (Line 3): more than 16384 bytes of strings in one procedure"},
    {"parameter without a type word", "void f(u32 a, b) {\n}\n", "Error (Line 1): unknown parameter type 'b'"},
    {"nine arguments", MAIN + " f(1,2,3,4,5,6,7,8,9);\n" + END, "Error (Line 3): more than eight arguments in a call"},
    {"operand of 32 characters", MAIN + " x = " + std::string(32, 'v') + ";\n" + END,
     "Error (Line 3): operand longer than 31 characters", 2},  // and its first 31 characters are undefined
    {"statement head without terminator", MAIN + " " + std::string(32, 'h') + "\n" + END,
     "Error (Line 3): statement of 32 characters without a terminator"},
    {"unclosed block comment", "u32 x;\n/* x = 1;\n", "Error (Line 2): source ends inside a comment"},
    {"closing brace without a block", "u32 x;\n}\n", "Error (Line 2): '}' without an open block"},
    {"definition inside a block", MAIN + " void inner() {\n }\n" + END,
     "Error (Line 3): procedure 'inner' defined inside an open block"},
    {"end inside call parentheses", MAIN + " f(1, 2", "Error (Line 3): source ends before ')'"},
    {"end before the call's semicolon", MAIN + " f()", "Error (Line 3): source ends before ';' or '{'"},
    {"end before an if block", MAIN + " if (x) ", "Error (Line 3): source ends before '{'"},
    {"end inside a definition's parentheses", "void f(u32 a,", "Error (Line 1): source ends before ')'"},
    {"end inside a procedure body", MAIN + " x = 1;\n", "Error (Line 3): source ends inside a block"},
    {"end inside an array size", "u8 buffer[12", "Error (Line 1): source ends inside an array size"},
    {"end before an array declaration's semicolon", "u8 buffer[12]", "Error (Line 1): source ends before ';'"},
    {"end inside an expression", MAIN + " x = 1 + 2", "Error (Line 3): source ends inside an expression"},
    {"end inside a string literal", MAIN + " x = \"open", "Error (Line 3): source ends inside a string literal"},
    // Outside a procedure no open block reports the end: the statement itself must.
    {"end behind an element operand", "u32 w[2];\nu32 x;\nx = w[1]", "Error (Line 3): source ends inside an expression"},
    {"end behind an if condition", "u32 x;\nif (x)", "Error (Line 2): source ends before '{'", 2},  // and the if is outside a procedure
    {"end behind an element target", "u32 w[2];\nw[1]", "Error (Line 2): source ends inside an assignment"},
    {"declaration of 65,536 bytes", "u32 table[16384];\n", "Error (Line 1): storage of 'table' out of range: 65536 bytes (0 to 65535)"},
    {"negative array size", "u8 table[-1];\n", "Error (Line 1): storage of 'table' out of range: -1 bytes (0 to 65535)"},
    {"string literal followed by a name", MAIN + " f(\"a\"b);\n" + END,
     "Error (Line 3): string literal not followed by an operator"},
    {"string literal outside a procedure", "u32 x;\nx = \"loose\";\n", "Error (Line 2): string literal outside a procedure"},
    {"variable name of 26 characters", "u32 " + std::string(26, 'v') + ";\n",
     "Error (Line 1): variable name '" + std::string(26, 'v') + "' longer than 25 characters"},
    {"procedure name of 28 characters", "void " + std::string(28, 'p') + "() {\n}\n",
     "Error (Line 1): procedure name '" + std::string(28, 'p') + "' longer than 27 characters"},
    {"label name of 30 characters", MAIN + std::string(30, 'l') + ":\n" + END,
     "Error (Line 3): label name '" + std::string(30, 'l') + "' longer than 29 characters"},
    {"if block longer than 32767 words", MAIN + " if (x) {\n" + repeat(" u8 gap[65000];\n", 3) + " }\n" + END,
     "Error (Line 7): if block longer than 32767 words"},
    {"goto beyond branch range", MAIN + " goto far;\n" + repeat(" u8 gap[65000];\n", 3) + "far:\n" + END,
     "Error (Line 3): goto far: label out of branch range"},
    {"code beyond one mebibyte", repeat("u8 block[65535];\n", 17), "Error (Line 17): code larger than 1048576 bytes"},
    // "]]" would be one doubled operator: nested indexes close with "] ".
    {"indexes nested too deep", "u32 w[4];\n" + MAIN + " x = " + repeat("w[", 65) + "0" + repeat("] ", 65) + ";\n" + END,
     "Error (Line 4): indexes nested more than 64 deep"},
    {"too many labels", MAIN + numbered("l", ":\n", 8193) + END, "Error (Line 8195): too many labels (8192 at most)"},
};

TEST(CompilerLimits, EachRefusalIsOneCountedErrorLine) {
    int n = 0;
    for (const Refusal& r : REFUSALS) {
        SCOPED_TRACE(r.what);
        Compiled c = compile_text("refusal_" + std::to_string(n++), r.source);
        EXPECT_EQ(c.status, 1);
        EXPECT_FALSE(c.written);
        EXPECT_NE(c.output.find(r.message + "\n"), std::string::npos) << c.output;
        std::string summary = "\t";
        summary += std::to_string(r.errors);
        summary += " error(s)\n";
        EXPECT_NE(c.output.find(summary), std::string::npos) << c.output;
    }
}

TEST(CompilerLimits, LimitsThemselvesStillCompile) {
    const std::string limits[] = {
        MAIN + repeat(" if (1) {\n", 15) + repeat(" }\n", 15) + END,
        "void f(" + numbered("u32 p", ", ", 15) + "u32 last) {\n}\n",
        "void main() {\n" + repeat(" f(\"s\");\n", 256) + "}\n",
        "void main() {\n f(\"" + std::string(8000, 'a') + "\");\n f(\"" + std::string(8381, 'b') + "\");\n}\n",
        MAIN + " f(1,2,3,4,5,6,7,8);\n" + END,
        "u32 w[4];\n" + MAIN + " x = " + repeat("w[", 64) + "0" + repeat("] ", 64) + ";\n" + END,
        "u32 " + std::string(25, 'v') + ";\nvoid main() {\n " + std::string(25, 'v') + " = 1;\n}\n",
        "u8 table[65535];\n",
        // Names that just fit are found again: a goto to the label, a call of the procedure.
        "void " + std::string(27, 'p') + "() {\n" + std::string(29, 'l') + ":\n goto " + std::string(29, 'l') + ";\n " +
            std::string(27, 'p') + "();\n}\n",
    };
    int n = 0;
    for (const std::string& source : limits) {
        SCOPED_TRACE(n);
        Compiled c = compile_text("limit_" + std::to_string(n++), source);
        EXPECT_EQ(c.status, 0) << c.output;
    }
}

TEST(CompilerLimits, EightArgumentsFillTheOutgoingSlots) {
    Compiled c = compile_text("eight_args", MAIN + " f(1,2,3,4,5,6,7,8);\n" + END);
    ASSERT_EQ(c.status, 0) << c.output;
    std::vector<uint32_t> body = last_body(c);
    std::vector<uint32_t> stores;
    for (uint32_t w : body)
        if ((w & 0xFFFF0000) == 0xAFB00000) stores.push_back(w & 0xFFFF);
    EXPECT_EQ(stores, (std::vector<uint32_t>{16, 20, 24, 28}));
}

}  // namespace
