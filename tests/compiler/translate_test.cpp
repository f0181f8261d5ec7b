// Statements and expressions: the words each one compiles to, checked
// against GNU as for MIPS assembling the expected instructions, and the link
// records that go with them.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

const std::string DECLS =
    "u32 x;\nu32 a;\nu32 b;\nu32 c;\nu32 d;\nu32 e;\nu16 h[4];\nu32 w[4];\nu8 s[4];\n";

// Pieces of expected code.
const std::string Z = "add $t0,$zero,$zero\n";           // an expression starts at 0
const std::string LOAD = "lui $at,0x15e9\nlw $t2,0xff($at)\n";
const std::string FIRST = "add $t1,$zero,$t2\n";         // the first term
const std::string CLOSE = "add $t0,$t0,$t1\n";           // a term joins the value
const std::string STORE = "lui $at,0x15e9\nsw $t0,0xff($at)\n";
const std::string PUSH3 =
    "addiu $sp,$sp,-4\nsw $t0,0($sp)\naddiu $sp,$sp,-4\nsw $t1,0($sp)\naddiu $sp,$sp,-4\nsw $t2,0($sp)\n";
const std::string POP3 =
    "lw $t2,0($sp)\naddiu $sp,$sp,4\nlw $t1,0($sp)\naddiu $sp,$sp,4\nlw $t0,0($sp)\naddiu $sp,$sp,4\n";

std::string li(int hi, int lo) { return "lui $t2," + std::to_string(hi) + "\naddiu $t2,$t2," + std::to_string(lo) + "\n"; }
std::string arg(const std::string& r, int v) {
    return "add " + r + ",$zero,$zero\n" + li(0, v) + FIRST + "add " + r + "," + r + ",$t1\n";
}

struct Case {
    const char* what;
    std::string body;  // statements inside main, or a whole source when it defines main itself
    std::string expected;
};

const Case CASES[] = {
    {"single operand", "x = a;", Z + LOAD + FIRST + CLOSE + STORE},
    {"minus negates the next term", "x = a - b;", Z + LOAD + FIRST + CLOSE + LOAD + "sub $t1,$zero,$t2\n" + CLOSE + STORE},
    {"sum of terms left to right", "x = a + b * c - d < e;",
     Z + LOAD + FIRST + CLOSE + LOAD + FIRST + LOAD + "mult $t1,$t2\nmflo $t1\n" + CLOSE + LOAD +
         "sub $t1,$zero,$t2\n" + LOAD + "slt $t1,$t1,$t2\n" + CLOSE + STORE},
    {"right shift", "x = 8 >> 1;", Z + li(0, 8) + FIRST + li(0, 1) + "srlv $t1,$t1,$t2\n" + CLOSE + STORE},
    {"left shift", "x = 1 << 3;", Z + li(0, 1) + FIRST + li(0, 3) + "sllv $t1,$t1,$t2\n" + CLOSE + STORE},
    {"division and greater", "x = a / b > c;",
     Z + LOAD + FIRST + LOAD + "div $zero,$t1,$t2\nmflo $t1\n" + LOAD + "slt $t1,$t2,$t1\n" + CLOSE + STORE},
    {"and or xor", "x = a & b | c ^ d;",
     Z + LOAD + FIRST + LOAD + "and $t1,$t1,$t2\n" + LOAD + "or $t1,$t1,$t2\n" + LOAD + "xor $t1,$t1,$t2\n" + CLOSE +
         STORE},
    {"numbers with bit 15 set and wrapping", "x = 40000 + 32768 + 4294967295;",
     Z + li(1, -25536) + FIRST + CLOSE + li(1, -32768) + FIRST + CLOSE + li(0, -1) + FIRST + CLOSE + STORE},
    {"minus five is zero minus five", "x = 0 - 5;", Z + li(0, 0) + FIRST + CLOSE + li(0, 5) + "sub $t1,$zero,$t2\n" + CLOSE + STORE},
    {"address of a variable", "x = &a;", Z + "lui $t2,0x15e9\naddiu $t2,$t2,0xff\n" + FIRST + CLOSE + STORE},
    {"u16 element scales the index by 2", "x = h[2];",
     Z + PUSH3 + Z + li(0, 2) + FIRST + CLOSE + "addiu $v0,$zero,2\nmult $v0,$t0\nmflo $v0\n" + POP3 +
         "lui $at,0x35e9\nadd $at,$at,$v0\nlw $t2,0xff($at)\n" + FIRST + CLOSE + STORE},
    {"address of a u8 element", "x = &s[a] + 1;",
     Z + PUSH3 + Z + LOAD + FIRST + CLOSE + "addiu $v0,$zero,1\nmult $v0,$t0\nmflo $v0\n" + POP3 +
         "lui $t2,0x35e9\nadd $t2,$t2,$v0\naddiu $t2,$t2,0xff\n" + FIRST + CLOSE + li(0, 1) + FIRST + CLOSE + STORE},
    {"indexed assignment", "w[1] = 65;",
     Z + li(0, 1) + FIRST + CLOSE + "addiu $v1,$zero,4\nmult $v1,$t0\nmflo $v1\n" + Z + li(0, 65) + FIRST + CLOSE +
         "lui $at,0x35e9\nadd $at,$at,$v1\nsw $t0,0xff($at)\n"},
    {"doubled operator without code skips its operand", "x = a ** b;", Z + LOAD + FIRST + CLOSE + STORE},
    {"a parenthesis does not end an assignment", "x = a ) b;", Z + LOAD + FIRST + CLOSE + STORE},
    {"comments inside an expression", "x = a /* one */ + b; // two",
     Z + LOAD + FIRST + CLOSE + LOAD + FIRST + CLOSE + STORE},
    {"block comment right before a statement", "/* c */x = 1;", Z + li(0, 1) + FIRST + CLOSE + STORE},
    {"compound add takes the whole expression", "x += a + 1;",
     Z + LOAD + FIRST + CLOSE + li(0, 1) + FIRST + CLOSE + LOAD + "add $t0,$t2,$t0\n" + STORE},
    {"compound subtract", "x -= 2;", Z + li(0, 2) + FIRST + CLOSE + LOAD + "sub $t0,$t2,$t0\n" + STORE},
    {"compound multiply", "x *= a + b;",
     Z + LOAD + FIRST + CLOSE + LOAD + FIRST + CLOSE + LOAD + "mult $t2,$t0\nmflo $t0\n" + STORE},
    {"compound divide", "x /= 3;", Z + li(0, 3) + FIRST + CLOSE + LOAD + "div $zero,$t2,$t0\nmflo $t0\n" + STORE},
    {"compound on an element", "h[a] += 5;",
     Z + LOAD + FIRST + CLOSE + "addiu $v1,$zero,2\nmult $v1,$t0\nmflo $v1\n" + Z + li(0, 5) + FIRST + CLOSE +
         "add $v0,$v1,$zero\nlui $at,0x35e9\nadd $at,$at,$v0\nlw $t2,0xff($at)\nadd $t0,$t2,$t0\n" +
         "lui $at,0x35e9\nadd $at,$at,$v1\nsw $t0,0xff($at)\n"},
    {"if block", "if (a < 3) {\n x = 1;\n }",
     Z + LOAD + FIRST + li(0, 3) + "slt $t1,$t1,$t2\n" + CLOSE + "beq $zero,$t0,1f\nnop\n" + Z + li(0, 1) + FIRST +
         CLOSE + STORE + "1:\n"},
    {"nested if blocks", "if (a) {\n if (b) {\n }\n x = 1;\n }",
     Z + LOAD + FIRST + CLOSE + "beq $zero,$t0,1f\nnop\n" + Z + LOAD + FIRST + CLOSE + "beq $zero,$t0,2f\nnop\n2:\n" +
         Z + li(0, 1) + FIRST + CLOSE + STORE + "1:\n"},
    {"call without arguments", "f();", "nop\nnop\n"},
    {"six arguments", "f(1, 2, 3, 4, 5, 6);",
     arg("$a0", 1) + arg("$a1", 2) + arg("$a2", 3) + arg("$a3", 4) + arg("$s0", 5) + "sw $s0,16($sp)\n" +
         arg("$s0", 6) + "sw $s0,20($sp)\nnop\nnop\n"},
    {"string literal argument", "print(\"hi\");",
     "add $a0,$zero,$zero\nlui $t2,0x15e9\naddiu $t2,$t2,0xff\n" + FIRST + "add $a0,$a0,$t1\nnop\nnop\n"},
    {"label and goto back to it", "top:\n x = 1;\n goto top;",
     "3:\n" + Z + li(0, 1) + FIRST + CLOSE + STORE + "beq $zero,$zero,3b\nnop\n"},
    {"forward goto", "goto end;\n x = 1;\nend:\n x = 2;",
     "beq $zero,$zero,4f\nnop\n" + Z + li(0, 1) + FIRST + CLOSE + STORE + "4:\n" + Z + li(0, 2) + FIRST + CLOSE + STORE},
    {"declaration in a body reserves storage and has no initialiser", "u32 y = 5;", "nop\n"},
    {"parameters live above the frame and hide variables",
     "void main(u32 a, u32 q) {\n x = q + a;\n}\n",
     Z + "lw $t2,44($sp)\n" + FIRST + CLOSE + "lw $t2,40($sp)\n" + FIRST + CLOSE + STORE},
};

TEST(CompilerTranslation, StatementsCompileToTheExpectedWords) {
    if (!gnu_tools_available()) GTEST_SKIP() << "GNU binutils for MIPS are not installed";
    int n = 0;
    for (const Case& k : CASES) {
        SCOPED_TRACE(k.what);
        std::string source = k.body.find("void main") != std::string::npos
                                 ? DECLS + k.body
                                 : DECLS + "void main() {\n" + k.body + "\n}\n";
        Compiled c = compile_text("translate_" + std::to_string(n++), source);
        ASSERT_EQ(c.status, 0) << c.output;
        ASSERT_TRUE(c.object.valid);
        std::vector<uint32_t> expected;
        std::string diagnostics;
        ASSERT_TRUE(gnu_assemble(k.expected, &expected, &diagnostics)) << diagnostics;
        EXPECT_EQ(hex_words(last_body(c)), hex_words(expected));
    }
}

std::vector<std::string> names(const std::vector<LinkRecord>& records) {
    std::vector<std::string> out;
    for (const LinkRecord& r : records) out.push_back(r.name + "@" + std::to_string(r.value));
    return out;
}

TEST(CompilerTranslation, DeclarationsReserveUnalignedStorage) {
    Compiled c = compile_text("declarations",
                              "u8 three[3];\nu32 after;\nextern u32 outside;\nextern u16 table;\n"
                              "void main() {\n after = outside + table[1];\n}\n");
    ASSERT_EQ(c.status, 0) << c.output;
    // Externs are only references; the u32 follows the three bytes directly.
    EXPECT_EQ(names(c.object.vars), (std::vector<std::string>{"three@0", "after@3"}));
    EXPECT_EQ(words_of(c.object.code, 0, 8), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(names(c.object.procs), (std::vector<std::string>{"main@8"}));
    EXPECT_EQ(c.object.seeks.size(), 3u);
    EXPECT_EQ(c.object.seeks[0].name, "outside");
    EXPECT_EQ(c.object.seeks[1].name, "table");
    EXPECT_EQ(word_at(c.object.code, c.object.seeks[1].value), 0x3C0135E9u);  // the indexed pair's flag bits
    EXPECT_EQ(c.object.seeks[2].name, "after");
}

TEST(CompilerTranslation, StringLiteralsBecomeFixupsBehindTheProcedure) {
    Compiled c = compile_text("strings", "void main() {\n print(\"hi\", \"abcd\");\n}\nvoid other() {\n}\n");
    ASSERT_EQ(c.status, 0) << c.output;
    const ObjectFile& o = c.object;
    ASSERT_EQ(o.fixups.size(), 2u);
    // main: prologue 3 words; two arguments; the call; epilogue and return.
    uint32_t pool = o.procs[1].value - 12;
    EXPECT_EQ(word_at(o.code, o.fixups[0].first), 0x3C0A15E9u);
    EXPECT_EQ(word_at(o.code, o.fixups[0].first + 4), 0x254A00FFu);
    EXPECT_EQ(o.fixups[0].second, pool);
    EXPECT_EQ(o.fixups[1].second, pool + 3);
    EXPECT_EQ(std::string(o.code.begin() + pool, o.code.begin() + pool + 8), std::string("hi\0abcd\0", 8));
    EXPECT_EQ(word_at(o.code, pool - 8), 0x03E00008u);  // the pool sits behind the return and its delay slot
    // "hi", "abcd" and two NULs take 8 bytes; the pool is rounded up by 1 to 4 bytes.
    EXPECT_EQ(o.procs[1].value, pool + 12);
    EXPECT_EQ(names(o.calls), (std::vector<std::string>{"print@" + std::to_string(o.fixups[1].first + 16)}));
}

TEST(CompilerTranslation, AnIfBlockOutsideAProcedureIsRefused) {
    // Its "}" would end a procedure that never began: an epilogue and a
    // return, a branch never set, and the strings of the procedure before
    // it placed a second time.
    Compiled c = compile_text("strings_once", "void f() {\n g(\"abc\");\n}\nif (1) {\n}\n");
    EXPECT_EQ(c.status, 1);
    EXPECT_FALSE(c.written);
    EXPECT_NE(c.output.find("Error (Line 4): if block outside a procedure\n"), std::string::npos) << c.output;
}

TEST(CompilerTranslation, MainMakesTheObjectMainEvenWhenOnlyCalled) {
    EXPECT_EQ(compile_text("kind_sub", "void helper() {\n}\n").object.kind, 'S');
    Compiled c = compile_text("kind_call", "void helper() {\n main();\n}\n");
    EXPECT_EQ(c.object.kind, 'M');
    EXPECT_EQ(names(c.object.calls), (std::vector<std::string>{"main@12"}));
}

TEST(CompilerTranslation, VoidIsDroppedOnlyBeforeWhiteSpace) {
    Compiled with = compile_text("void_with", "u32 x;\nvoid main() {\n x = 1;\n}\n");
    Compiled without = compile_text("void_without", "u32 x;\nmain() {\n x = 1;\n}\n");
    EXPECT_EQ(with.bytes, without.bytes);
    // "void(" is a statement head of its own: a call of "void".
    Compiled call = compile_text("void_call", "void main() {\n void(1);\n}\n");
    EXPECT_EQ(names(call.object.calls).size(), 1u);
    EXPECT_EQ(call.object.calls[0].name, "void");
}

TEST(CompilerTranslation, ParameterListsAndTheirPrologue) {
    // A space before the comma ends the list after the first parameter.
    Compiled c = compile_text("params",
                              "u32 x;\n"
                              "void two(u32 p, u32 q) {\n}\n"
                              "void one(u32 p , u32 q) {\n}\n"
                              "void six(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f) {\n x = f;\n}\n");
    const ObjectFile& o = c.object;
    ASSERT_EQ(o.procs.size(), 3u);
    EXPECT_EQ(words_of(o.code, o.procs[0].value, o.procs[0].value + 20),
              (std::vector<uint32_t>{0x27BDFFD8, 0xAFBF0024, 0xAFA40028, 0xAFA5002C, 0xAFB00020}));
    EXPECT_EQ(words_of(o.code, o.procs[1].value, o.procs[1].value + 16),
              (std::vector<uint32_t>{0x27BDFFD8, 0xAFBF0024, 0xAFA40028, 0xAFB00020}));
    // Only a0 to a3 are saved; the sixth parameter is read from 60(sp).
    EXPECT_EQ(words_of(o.code, o.procs[2].value + 8, o.procs[2].value + 32),
              (std::vector<uint32_t>{0xAFA40028, 0xAFA5002C, 0xAFA60030, 0xAFA70034, 0xAFB00020, 0x00004020}));
    EXPECT_EQ(word_at(o.code, o.procs[2].value + 32), 0x8FAA003Cu);
    // A later definition saves nothing and forgets the earlier parameters.
    Compiled later = compile_text("params_forgotten", "u32 x;\nvoid two(u32 p, u32 q) {\n}\nvoid none() {\n x = p;\n}\n");
    EXPECT_EQ(later.output, console("Error:Undefined symbol 'p'\n", 0, 0, 6, 1));
}

TEST(CompilerTranslation, DocumentedPitfallsStayAsTheyAre) {
    // A tab before "=" becomes part of the name.
    Compiled tab = compile_text("tab", "u32 x;\nvoid main() {\n x\t= 1;\n}\n");
    EXPECT_EQ(tab.output, console("Error:Undefined symbol 'x\t'\n", 0, 0, 4, 1));
    // Assigning to a parameter is assigning to an undefined variable.
    Compiled param = compile_text("param_target", "void f(u32 p) {\n p = 1;\n}\n");
    EXPECT_NE(param.output.find("Error:Undefined symbol 'p'"), std::string::npos);
    // A line comment's line feed is not counted; the other line ends are.
    Compiled lines = compile_text("lines", "u32 x; // one\nu32 y;\n\n");
    EXPECT_NE(lines.output.find("\t2 line(s)\n"), std::string::npos);
}

TEST(CompilerTranslation, GotoBranchOffsetsCountFromTheDelaySlot) {
    Compiled c = compile_text("goto_self", "void main() {\nhere:\n goto here;\n}\n");
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_EQ(word_at(c.object.code, 12), 0x1000FFFFu);
    // A label before any code stands for position 0: the branch goes back to it.
    Compiled first = compile_text("goto_start", "start:\nvoid main() {\n goto start;\n}\n");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(word_at(first.object.code, 12), 0x1000FFFCu);
    // Labels are one name space: a goto may jump into another procedure.
    Compiled across = compile_text("goto_across", "void main() {\n goto there;\n}\nvoid other() {\nthere:\n}\n");
    ASSERT_EQ(across.status, 0) << across.output;
    uint32_t target = across.object.procs[1].value + 12;  // behind other's prologue
    EXPECT_EQ(word_at(across.object.code, 12), 0x10000000u | ((target - 16) / 4));
}

TEST(CompilerTranslation, PositionsPastSixtyFourKilobytesStayWhole) {
    // Storage of 100,000 bytes before a call and between a goto and its label.
    Compiled c = compile_text("far_positions",
                              "u8 big[60000];\nu8 more[40000];\n"
                              "void main() {\n goto later;\n u8 gap[60000];\n u8 gap2[40000];\nlater:\n f();\n}\n");
    ASSERT_EQ(c.status, 0) << c.output;
    const ObjectFile& o = c.object;
    uint32_t branch = o.procs[0].value + 12;
    uint32_t call = branch + 8 + 100000;
    ASSERT_EQ(names(o.calls), (std::vector<std::string>{"f@" + std::to_string(call)}));
    EXPECT_EQ(word_at(o.code, branch), 0x10000000u | ((call - branch - 4) / 4));
}

}  // namespace
