// Syntax errors are reported from the page the source window shows, their
// line numbers stepped from the last one and both lines put straight into
// the streams' buffers: the lines of a source of several pages, with
// control bytes, bytes from 0x80, long lines and line numbers that gain a
// digit, are the same on the console and on stderr, kept apart or merged.
#include <gtest/gtest.h>

#include <algorithm>

#include "asm_run.h"
#include "tool_run.h"

TEST(AssemblerSyntaxErrors, LinesOfASourceOfSeveralPages) {
    struct Bad {
        int line;
        std::string text;   // as in the source and on the console
        std::string shown;  // as on stderr
    };
    const std::vector<Bad> bad = {
        {1, "x\t1", "x\\t1"},  // the first problem counts every page's line feeds
        {9, "\x80\xff", "\x80\xff"},
        {10, "FOO 1,2", "FOO 1,2"},
        {99, std::string(33, 'Y'), std::string(33, 'Y')},
        {100, "Z", "Z"},
        {1000, "ctl\x01x", "ctl\\x01x"},
        {1001, "LAST", "LAST"},  // the source's last line, without a line end
    };
    std::string source;
    size_t next = 0;
    for (int line = 1; line <= 1001; line++) {
        if (next < bad.size() && bad[next].line == line) {
            source += bad[next++].text;
        } else if (line >= 20 && line < 60) {
            source += ";" + std::string(1000, 'c');  // 40 KB of comments: later lines lie on page 2
        } else {
            source += " NOP";
        }
        if (line < 1001) source += "\n";
    }
    std::string console, errors, merged;
    for (const Bad& b : bad) {
        std::string n = std::to_string(b.line);
        console += "Syntax Error (Line " + n + "): '" + b.text + "'\n";
        errors += "src.asm:" + n + ": error: syntax error '" + b.shown + "'\n";
        merged += "Syntax Error (Line " + n + "): '" + b.text + "'\nsrc.asm:" + n + ": error: syntax error '" +
                  b.shown + "'\n";
    }
    for (bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "CR LF" : "LF");
        AsmRun r = assemble("syntax_pages", dos ? crlf(source) : source);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("Processing Code:\n" + console + "\nProcessed"), std::string::npos) << r.output;
        EXPECT_EQ(r.errors, errors);
        // stdout and stderr one pipe: each problem line follows its console line.
        std::string dir = scratch_dir("asm_syntax_pages");
        write_text(dir + "/src.asm", dos ? crlf(source) : source);
        ToolResult both = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir);
        EXPECT_NE(both.output.find("Processing Code:\n" + merged + "\nProcessed"), std::string::npos) << both.output;
    }
}

TEST(AssemblerSyntaxErrors, StatementWordsTurnedAwayOnlyWhenTheyNameNothing) {
    // Short words are told apart by length and first and last bytes before
    // they are read: those that may name an equate, an instruction (any
    // case) or a label are looked up as ever; errors elsewhere keep their
    // lines, across a page boundary and at the source's last byte.
    struct Line {
        std::string text;  // "PAD": a comment up to where the next word crosses the first page's end
        bool bad;
    };
    const std::vector<Line> lines = {
        {"Q EQU NOP", false}, {" Q", false},    {" j 0", false},  {" x", true},    {"L:", false},
        {" NOPE", true},      {" ABCDEFGH", true}, {" ABCDEFGHI", true}, {" nop", false}, {" Qx", true},
        {" J:", false},       {" RETF", false}, {"PAD", false},   {"x1234", true}, {"\x80", true},
        {"ab\tc", true},     {"zz", true},
    };
    for (bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "CR LF" : "LF");
        std::string source, console, errors;
        for (size_t i = 0; i < lines.size(); i++) {
            std::string text = lines[i].text;
            if (text == "PAD") {
                text.assign(16382 - source.size() - (dos ? 2 : 1), 'c');
                text[0] = ';';
            }
            source += text;
            if (i + 1 < lines.size()) source += dos ? "\r\n" : "\n";
            if (!lines[i].bad) continue;
            std::string n = std::to_string(i + 1), word = text.substr(text[0] == ' ');
            console += "Syntax Error (Line " + n + "): '" + word + "'\n";
            errors += "src.asm:" + n + ": error: syntax error '" + (word == "ab\tc" ? "ab\\tc" : word) + "'\n";
            if (word == "NOPE") errors += "src.asm:" + n + ": note: did you mean NOP?\n";  // the one close name
        }
        ASSERT_EQ(source.find("x1234"), 16382u);
        AsmRun r = assemble("syntax_words", source);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("Processing Code:\n" + console + "\nProcessed"), std::string::npos) << r.output;
        EXPECT_EQ(r.errors, errors);
    }
}

TEST(AssemblerSyntaxErrors, RunsOfBadLinesAndWhatEndsThem) {
    // Bad lines one after another are reported as a run; whatever the run
    // cannot take (a long line, a NUL, a blank first, a comment, a label, an
    // instruction, CR CR LF, a page's end, the source's end) ends it, and
    // the lines after it are reported as ever.
    struct Line {
        std::string text;  // "PAD": a comment up to where the next line crosses the first page's end
        bool bad;
        std::string end;   // the line end, "" for the last line
    };
    const std::vector<Line> lines = {
        {"x", true, "\n"},   {"yy", true, "\n"},   {std::string(401, 'z'), true, "\n"}, {"w", true, "\n"},
        {std::string("a\0b", 3), true, "\n"},        {"v", true, "\n"},   {"", false, "\n"},   {"u", true, "\n"},
        {"\tt", true, "\n"}, {"s", true, "\n"},    {";c", false, "\n"}, {"r", true, "\n"},   {" NOP", false, "\n"},
        {"q", true, "\n"},   {"L:", false, "\n"},  {"p", true, "\r\r\n"}, {"o", true, "\n"}, {"PAD", false, "\n"},
        {"n1234", true, "\n"}, {"m", true, "\n"},  {"k", true, ""},
    };
    for (bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "CR LF" : "LF");
        std::string source, console, errors, merged;
        for (size_t i = 0; i < lines.size(); i++) {
            std::string text = lines[i].text, end = lines[i].end;
            if (dos && end == "\n") end = "\r\n";
            if (text == "PAD") {
                text.assign(16382 - source.size() - end.size(), 'c');
                text[0] = ';';
            }
            source += text + end;
            if (!lines[i].bad) continue;
            std::string n = std::to_string(i + 1), word = text.substr(text[0] == '\t');
            std::string shown = word;
            shown.erase(std::remove(shown.begin(), shown.end(), '\0'), shown.end());
            std::string c = "Syntax Error (Line " + n + "): '" + word + "'\n";
            std::string e = "src.asm:" + n + ": error: syntax error '" + shown + "'\n";
            console += c;
            errors += e;
            merged += c + e;
        }
        ASSERT_EQ(source.find("n1234"), 16382u);
        AsmRun r = assemble("syntax_runs", source);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("Processing Code:\n" + console + "\nProcessed"), std::string::npos) << r.output;
        EXPECT_EQ(r.errors, errors);
        std::string dir = scratch_dir("asm_syntax_runs");
        write_text(dir + "/src.asm", source);
        ToolResult both = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir);
        EXPECT_NE(both.output.find("Processing Code:\n" + merged + "\nProcessed"), std::string::npos) << both.output;
    }
}

TEST(AssemblerSyntaxErrors, ALongRunCountsItsLinesThroughEveryCarry) {
    // Eleven thousand bad statements in a row, of 1 to 17 bytes (the longer
    // ones taken apart from the rest of the run), after LF, CR LF or a CR
    // alone (which ends a statement but no line) and some after spaces or a
    // tab: every line number from 1 past 10000 on both streams, kept apart
    // and merged, the source named by more than 32 bytes.
    const std::string name = "a_source_named_at_some_length_here.asm";
    std::string source, console, errors, merged;
    int line = 1;
    for (int i = 1; i <= 11000; i++) {
        std::string text(static_cast<size_t>(1 + i % 17), '7');
        text[0] = 'q';
        std::string end = i % 13 == 0 ? "\r" : i % 3 == 0 ? "\r\n" : "\n";
        source += i % 7 == 0 ? "  " : i % 11 == 0 ? "\t" : "";
        source += text;
        source += end;
        std::string n = std::to_string(line);
        std::string c = "Syntax Error (Line " + n + "): '" + text + "'\n";
        std::string e = name + ":" + n + ": error: syntax error '" + text + "'\n";
        console += c;
        errors += e;
        merged += c + e;
        if (end.back() == '\n') line++;
    }
    ASSERT_GT(line, 10000);
    std::string dir = scratch_dir("asm_syntax_long_run");
    write_text(dir + "/" + name, source);
    ToolResult apart = run_tool(tool_path("mixor"), {name, "out.obj"}, dir, true);
    EXPECT_EQ(apart.status, 1);
    EXPECT_NE(apart.output.find("Processing Code:\n" + console + "\nProcessed"), std::string::npos);
    EXPECT_TRUE(apart.errors == errors);  // (not shown whole when they differ)
    ToolResult both = run_tool(tool_path("mixor"), {name, "out.obj"}, dir);
    EXPECT_NE(both.output.find("Processing Code:\n" + merged + "\nProcessed"), std::string::npos);
}
