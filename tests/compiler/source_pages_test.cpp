// The scanner reads comments, white space, runs of ';' and statement heads
// straight from the 16 KiB pages of the source store, and the emitters
// store words straight into the code pages. Whatever falls across a page
// boundary, at the last byte of the file or behind a lone LF must compile
// exactly as it does anywhere else.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

constexpr size_t PAGE = 16384;

// Statements with every construct the fast paths take: block comments (one
// closed by a star and slash that may straddle a page, one "/*/" that does
// not close), a line comment, blanks, runs of ';' that end the quiet rest
// of "<=" and the tail of a "do" block, heads beginning with '}', a lone LF, a backward and a forward goto, declarations zeroed
// a word at a time, and a number of every length up to ten digits.
const std::string BODY =
    "/* a **/ /*/ still comment */ // line\n"
    "u8 bytes[7];\nu32 x;\n"
    "void main() {\n"
    "top: ;;  ;\n"
    " x = x + 1 + 12 + 123456789 + 1234567890;\r\n"
    " x <= 2;\n x <=;; 3;\n"
    " if (x < 100) {\n  goto top;\n }\n"
    " goto end;\nend:\n"
    " do { } ;\n while (x);\n"
    " if (x < 1) {\n }x = x + 1;\n"
    "}\n}}}// behind\n";

Compiled compile_shifted(size_t filler) {
    // One line of filler, so the messages' line numbers do not move.
    return compile_text("page_shift", "//" + std::string(filler, '-') + "\n" + BODY);
}

TEST(CompilerSourcePages, ConstructsCompileAlikeAtEveryOffsetAroundAPageBoundary) {
    Compiled reference = compile_shifted(100);
    ASSERT_EQ(reference.status, 1);  // "<=" is an error; the console shows all the rest
    ASSERT_NE(reference.output.find("Error (Line 8): '<=' is not an assignment"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("statement '3;' compiles nothing"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("the language has no 'while'"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("Error (Line 20): '}' without an open block\nError (Line 20): '}' without"),
              std::string::npos)
        << reference.output;
    // The body starts behind the filler line: each of its bytes in turn
    // becomes the first byte of the second page.
    for (size_t at = 0; at < BODY.size(); at++) {
        Compiled c = compile_shifted(PAGE - 3 - at);
        ASSERT_EQ(c.output, reference.output) << "body byte " << at << " at the page start";
        ASSERT_EQ(c.errors, reference.errors) << "body byte " << at << " at the page start";
    }
}

TEST(CompilerSourcePages, CodeAndObjectAlikeAtEveryOffsetAroundAPageBoundary) {
    const std::string body = "u8 pad[3];\nu32 x;\nvoid main() {\ntop: ;;\n x = x + 1 + 123456789;\n"
                             " if (x < 9) {\n  goto top;\n }\n}\n";
    Compiled reference = compile_text("page_code", "//\n" + body);
    ASSERT_EQ(reference.status, 0) << reference.output;
    for (size_t at = 0; at < body.size(); at += 3) {
        Compiled c = compile_text("page_code", "//" + std::string(PAGE - 3 - at, '*') + "\n" + body);
        ASSERT_EQ(c.bytes, reference.bytes) << "body byte " << at << " at the page start";
    }
}

// A regular file is read where the system keeps it; anything else (here a
// pipe) is read into the source store a page at a time. Both must scan
// alike: constructs across many page boundaries, problem lines with their
// numbers, an unresolved goto reported from its line, and the object.
TEST(CompilerSourcePages, SourceFromAPipeCompilesAsTheSameFile) {
    std::string bad, good;
    for (size_t k = 0; k < 40; k++) {
        bad += "//" + std::string(1000 + 97 * k, '-') + "\n" + (k % 2 ? crlf(BODY) : BODY);
        good += "u32 v" + std::to_string(k) + ";\nvoid p" + std::to_string(k) + "() {\nl" + std::to_string(k) +
                ":\n v" + std::to_string(k) + " = v" + std::to_string(k) + " + 1;\r\n goto l" + std::to_string(k) +
                ";\n}\n//" + std::string(700 + 61 * k, '*') + "\n";
    }
    bad += "void tail() {\n goto nowhere;\n}\n";
    for (const std::string* source : {&bad, &good}) {
        Compiled file = compile_text("pipe_source", *source);
        ASSERT_EQ(file.written, source == &good) << file.output.substr(0, 400);
        if (!file.written) {
            ASSERT_NE(file.output.find("Error Can't find label (nowhere)"), std::string::npos) << file.output;
        }
        std::string d = scratch_dir("pipe_source");
        write_text(d + "/SRC.C", *source);
        ToolResult piped =
            run_tool("/bin/sh", {"-c", "cat SRC.C | '" + tool_path("karvel") + "' /dev/stdin OUT.OBJ"}, d, true);
        EXPECT_EQ(piped.status, file.status);
        EXPECT_EQ(piped.output, file.output);
        std::string errors = piped.errors;
        for (size_t at; (at = errors.find("/dev/stdin:")) != std::string::npos;) errors.replace(at, 10, "SRC.C");
        EXPECT_EQ(errors, file.errors);
        if (file.written) {
            EXPECT_EQ(read_file(d + "/OUT.OBJ"), file.bytes);
        }
    }
}

// A source whose last byte ends a construct: at the end of a page and one
// byte behind it.
struct Ending {
    const char* what;
    std::string tail;
    std::string message;  // a whole console line, or "" for a clean run
};

const Ending ENDINGS[] = {
    {"unclosed block comment", "/* never closed *", "Error (Line 3): source ends inside a comment"},
    {"block comment closed by the last byte", "/* closed */", ""},
    {"line comment without its LF", "// last", ""},
    {"run of ';'", ";;;;", ""},
    {"blanks and a lone LF", "  \n", ""},
};

TEST(CompilerSourcePages, SourcesEndingInEachConstructAtAPageEnd) {
    for (const Ending& e : ENDINGS) {
        for (size_t size : {PAGE, PAGE + 1, 2 * PAGE}) {
            std::string head = "u32 x;\n//";
            std::string source = head + std::string(size - head.size() - 1 - e.tail.size(), ' ') + "\n" + e.tail;
            ASSERT_EQ(source.size(), size);
            Compiled c = compile_text("page_end", source);
            if (e.message.empty()) {
                EXPECT_EQ(c.status, 0) << e.what << " in " << size << " bytes: " << c.output;
            } else {
                EXPECT_NE(c.output.find(e.message + "\n"), std::string::npos) << e.what << " in " << size << " bytes: "
                                                                             << c.output;
            }
        }
    }
}

// Line numbers count the LFs before a position a page at a time, eight
// bytes at once: many lines in one page, lines in every page before.
TEST(CompilerSourcePages, ProblemLinesNameTheirLineAfterThousandsOfLines) {
    struct Case {
        const char* what;
        std::string lines;
        int count;
    };
    std::string mixed;
    for (int i = 0; i < 3000; i++) mixed += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : " \n";
    const Case cases[] = {
        {"LF lines filling a page", std::string(20000, '\n'), 20000},
        {"mixed line ends", mixed, 3000},
        {"CR LF lines over three pages", crlf(std::string(17000, '\n')), 17000},
    };
    for (const Case& k : cases) {
        Compiled c = compile_text("line_numbers", "void main() {\n" + k.lines + " goto nowhere;\n x <= 1;\n}\n");
        std::string goto_line = std::to_string(k.count + 2), assign_line = std::to_string(k.count + 3);
        EXPECT_NE(c.errors.find("SRC.C:" + goto_line + ": error: can't find label 'nowhere'"), std::string::npos)
            << k.what << ": " << c.errors;
        EXPECT_NE(c.output.find("Error (Line " + assign_line + "): '<=' is not an assignment"), std::string::npos)
            << k.what << ": " << c.output;
    }
}

// A goto to a label defined before it is patched when it is emitted; one to
// a label behind it, one out of reach and one whose name the goto table
// keeps shortened are left to the end, as before.
TEST(CompilerSourcePages, GotosGetTheirOffsetsWhetherTheLabelStandsBeforeOrBehind) {
    Compiled back = compile_text("goto_back", "void main() {\nl:\n goto l;\n}\n");
    Compiled ahead = compile_text("goto_ahead", "void main() {\n goto l;\nl:\n}\n");
    ASSERT_EQ(back.status, 0) << back.output;
    ASSERT_EQ(ahead.status, 0) << ahead.output;
    EXPECT_EQ(hex_words(last_body(back)), hex_words({0x1000FFFF, 0}));
    EXPECT_EQ(hex_words(last_body(ahead)), hex_words({0x10000001, 0}));

    std::string far;  // seven words each, more than the 32,768 a branch reaches back
    for (int i = 0; i < 6000; i++) far += " x = 0;\n";
    Compiled out_of_reach = compile_text("goto_far", "u32 x;\nvoid main() {\nl:\n" + far + " goto l;\n}\n");
    EXPECT_NE(out_of_reach.output.find("Error (Line " + std::to_string(6000 + 4) + "): goto l: label out of branch range"),
              std::string::npos)
        << out_of_reach.output.substr(0, 400);

    std::string name(31, 'n');
    Compiled long_name = compile_text("goto_long", "void main() {\n" + name + ":\n goto " + name + ";\n}\n");
    EXPECT_NE(long_name.output.find("Error Can't find label (" + name.substr(0, 30) + ") [0:0]"), std::string::npos)
        << long_name.output;
}

// The object is put together in blocks: tables and code that
// cross several blocks come out whole and in order.
TEST(CompilerSourcePages, ObjectsLargerThanOneBlockAreWrittenWhole) {
    // Names as long as their record fields allow come back whole.
    const std::string var(25, 'w'), proc(27, 'q');
    std::string source = "u8 odd[5];\nu32 " + var + ";\nvoid " + proc + "() {\n " + var + " = 1;\n}\n";
    const int procs = 3000;
    for (int p = 0; p < procs; p++) source.append("void p").append(std::to_string(p)).append("() {\n odd = 1;\n p0();\n}\n");
    Compiled c = compile_text("big_object", source);
    ASSERT_EQ(c.status, 0) << c.output.substr(0, 400);
    ASSERT_GT(c.bytes.size(), 2u * 65536);
    ASSERT_TRUE(c.object.valid);
    ASSERT_EQ(c.object.procs.size(), static_cast<size_t>(procs + 1));
    ASSERT_EQ(c.object.calls.size(), static_cast<size_t>(procs));
    ASSERT_EQ(c.object.seeks.size(), static_cast<size_t>(procs + 1));
    EXPECT_EQ(c.object.procs[0].name, proc);
    EXPECT_EQ(c.object.seeks[0].name, var);
    EXPECT_EQ(c.object.procs[procs].name, "p2999");
    EXPECT_EQ(c.object.calls[procs - 1].name, "p0");
    // The 5 zero bytes of odd, then the word on the next byte; code from 12 on.
    ASSERT_EQ(c.object.vars.size(), 2u);
    EXPECT_EQ(c.object.vars[1].name, var);
    EXPECT_EQ(c.object.vars[1].value, 5u);
    EXPECT_EQ(c.object.procs[0].value, 12u);
    EXPECT_EQ(words_of(c.object.code, 0, 12), std::vector<uint32_t>({0, 0, 0}));
}

// A link record takes 5 to 32 bytes and a block is handed on where the next
// whole record might not fit: records of every name length, tens of
// thousands of bytes of them, come out whole with their values wherever a
// block ends.
TEST(CompilerSourcePages, LinkRecordsOfEveryNameLengthComeOutWhole) {
    auto name_of = [](int p) {
        std::string digits = std::to_string(p);
        size_t length = 5 + static_cast<size_t>(p % 23);  // 5 to 27 bytes
        return "p" + digits + std::string(length - 1 - digits.size(), 'x');
    };
    std::string source;
    const int procs = 2400;
    for (int p = 0; p < procs; p++) source.append("void ").append(name_of(p)).append("() {\n ").append(name_of(p)).append("();\n}\n");
    Compiled c = compile_text("record_edges", source);
    ASSERT_EQ(c.status, 0) << c.output.substr(0, 400);
    ASSERT_TRUE(c.object.valid);
    ASSERT_EQ(c.object.procs.size(), static_cast<size_t>(procs));
    ASSERT_EQ(c.object.calls.size(), static_cast<size_t>(procs));
    for (int p = 0; p < procs; p++) {
        // Prologue 3 words, the call 2, epilogue, return and its slot 5: 40 bytes each.
        ASSERT_EQ(c.object.procs[p].name, name_of(p)) << p;
        ASSERT_EQ(c.object.procs[p].value, 40u * static_cast<uint32_t>(p)) << p;
        ASSERT_EQ(c.object.calls[p].name, name_of(p)) << p;
        ASSERT_EQ(c.object.calls[p].value, 40u * static_cast<uint32_t>(p) + 12) << p;
    }
}

}  // namespace
