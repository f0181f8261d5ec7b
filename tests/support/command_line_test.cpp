// The command-line mistakes of a newcomer, for every tool: misspelt options,
// files of the other kind (swapped arguments), the quiet option, the image
// named with -o and looked up by a name that differs in case; and the close
// names behind every "did you mean".
#include <gtest/gtest.h>

#include <filesystem>

#include "closest_name.h"
#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "tool_run.h"

namespace {

TEST(ClosestName, OneCloseNameOrNone) {
    struct Case {
        const char* word;
        std::vector<const char*> names;
        const char* expected;  // "" for no suggestion
    } cases[] = {
        {"--lisitng", {"--listing", "--deps"}, "--listing"},  // two neighbours exchanged: one edit
        {"fill_rekt", {"draw_text", "fill_rect"}, "fill_rect"},
        {"--frame", {"--frames", "--press"}, "--frames"},
        {"--quite", {"--listing", "--quiet"}, "--quiet"},
        {"xyzzy", {"fill_rect", "draw_text"}, ""},  // nothing close
        {"ab", {"ac", "b"}, ""},                    // too short for a guess
        {"main", {"main"}, ""},                     // the name itself is no suggestion
        {"lopo", {"loop", "lpoo"}, "loop"},         // of equally close ones the first
        {"ADDUI", {"ADDI", "ADDIU"}, "ADDIU"},      // one of the word's length before a shorter one
    };
    for (const Case& c : cases) {
        ClosestName closest;
        closest.word = c.word;
        for (const char* n : c.names) closest.consider(n);
        EXPECT_EQ(closest.found() ? closest.best : "", c.expected) << c.word;
    }
    ClosestName folded;
    folded.word = "ADDUI";
    folded.fold_case = true;
    folded.consider("addiu");
    EXPECT_EQ(folded.best, "addiu");
    EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
    EXPECT_EQ(edit_distance("", "abc"), 3u);
}

const char* const MAIN_ASM = " .MAIN\n PROC main\n RETF\n NOP\n";
const char* const GAME_C = "void main() {\n}\n";

struct Mistake {
    const char* what;
    std::string tool;
    std::vector<std::string> args;
    int status;
    std::string output;  // stdout, exactly
    std::string errors;  // stderr, exactly
};

// A folder with a source of each language and the objects made from them.
std::string fixture(const std::string& name) {
    std::string dir = scratch_dir(name);
    write_text(dir + "/box.asm", MAIN_ASM);
    write_text(dir + "/game.c", GAME_C);
    EXPECT_EQ(run_tool(tool_path("mixor"), {"box.asm", "box.obj"}, dir).status, 0);
    EXPECT_EQ(run_tool(tool_path("karvel"), {"game.c", "game.obj"}, dir).status, 0);
    return dir;
}

TEST(NewcomerCommandLine, MistakesGetOneLineAndTheUsage) {
    if (!tools_built({"mixor", "karvel", "vantor", "sumtik", "n64dump"})) GTEST_SKIP() << "tools not built";
    const std::string mixor_usage = "Usage: mixor [-g] [--listing FILE] [--deps FILE] [--deps-target NAME] [-q] SRC.ASM DEST.OBJ\n";
    const std::string karvel_usage = "Usage: karvel [-g] [--listing FILE] [-q] SRC.C DEST.OBJ\n";
    const std::string vantor_usage = "Usage: vantor [--map FILE] [--elf FILE] [-o IMAGE] [-q] MAIN.OBJ SUB.OBJ ...\n";
    const std::vector<Mistake> mistakes = {
        {"swapped arguments", "mixor", {"box.obj", "box.asm"}, 1, "",
         "box.obj: error: the arguments are swapped: box.obj is an object file and box.asm a source file; name "
         "the source first\n" + mixor_usage},
        {"an object given as source", "karvel", {"game.obj", "new.obj"}, 1, "",
         "game.obj: error: an object file, not a source file; name the source first, then the object file to "
         "write\n" + karvel_usage},
        {"an image given as source", "mixor", {"BOX.V64", "new.obj"}, 1, "",
         "BOX.V64: error: a cartridge image, not a source file; name the source first, then the object file to "
         "write\n" + mixor_usage},
        {"an existing source as the object", "karvel", {"game.c", "box.asm"}, 1, "",
         "box.asm: error: a source file, which the object file would replace; name the source first, then the "
         "object file to write\n" + karvel_usage},
        {"a misspelt option", "karvel", {"--lisitng", "x.lst", "game.c", "new.obj"}, 1, "",
         "karvel: unknown option '--lisitng' (did you mean --listing?)\n" + karvel_usage},
        {"an option of another tool", "mixor", {"-o", "new.obj", "box.asm"}, 1, "",
         "mixor: unknown option '-o'\n" + mixor_usage},
        {"an option behind the files", "vantor", {"box.obj", "--map", "box.map"}, 1, "",
         "vantor: option --map stands after the file 'box.obj': put the options first\n" + vantor_usage},
        {"a check asked for behind the image", "sumtik", {"BOX.V64", "--check"}, 1, "",
         "sumtik: option --check stands after the file 'BOX.V64': put the options first\n"
         "Usage: sumtik [--check] [-q] IMAGE\n"},
        {"an option without its value", "vantor", {"box.obj", "-o"}, 1, "",
         "vantor: option -o stands after the file 'box.obj': put the options first\n" + vantor_usage},
        {"the last option without its value", "mixor", {"box.asm", "new.obj", "--listing"}, 1, "",
         "mixor: option --listing stands after the file 'box.asm': put the options first\n" + mixor_usage},
        {"a value missing at the end", "vantor", {"-o"}, 1, "", "vantor: option -o needs a value\n" + vantor_usage},
        {"a value missing at the end", "karvel", {"--listing"}, 1, "",
         "karvel: option --listing needs a value\n" + karvel_usage},
        {"a misspelt quiet option", "vantor", {"--quite", "box.obj"}, 1, "",
         "vantor: unknown option '--quite' (did you mean --quiet?)\n" + vantor_usage},
        {"a source given to the linker", "vantor", {"box.obj", "game.c"}, 1,
         "VANTOR Ver 1.00\n\nError Invalid Object file \"game.c\"",
         "game.c: error: a source file, not an object file: compile it with karvel or assemble it with mixor, "
         "and link the object file\n"},
        {"an object given to sumtik", "sumtik", {"box.obj"}, 1, "",
         "box.obj: error: an object file, not a cartridge image: link it with vantor, then give sumtik the "
         "image\nUsage: sumtik [--check] [-q] IMAGE\n"},
        {"the image's name in other case", "sumtik", {"box.V64"}, 1,
         "SUMTIK Ver 1.00\n\nError: cannot open rom file [box.V64]\n",
         "box.V64: error: cannot open the image for reading and writing: No such file or directory\n"
         "box.V64: note: no such file; BOX.V64 differs only in case\n"},
        {"a source given to n64dump", "n64dump", {"game.c"}, 1, "",
         "game.c: error: a source file, not an object file or a cartridge image: assemble or compile it, then "
         "dump the object file\n"},
        {"a misspelt option of n64dump", "n64dump", {"--ams", "box.obj"}, 1, "",
         "n64dump: unknown option '--ams' (did you mean --asm?)\nUsage: n64dump [--asm] FILE\n"},
    };
    std::string dir = fixture("newcomer_mistakes");
    ASSERT_EQ(run_tool(tool_path("vantor"), {"box.obj"}, dir).status, 0);
    const std::vector<uint8_t> object = read_file(dir + "/box.obj"), source = read_file(dir + "/box.asm"),
                               image = read_file(dir + "/BOX.V64");
    for (const Mistake& m : mistakes) {
        ToolResult r = run_tool(tool_path(m.tool), m.args, dir, true);
        EXPECT_EQ(r.status, m.status) << m.what;
        EXPECT_EQ(r.output, m.output) << m.what;
        EXPECT_EQ(r.errors, m.errors) << m.what;
        // Nothing written: no new object, the inputs as they were.
        EXPECT_FALSE(file_exists(dir + "/new.obj")) << m.what;
        EXPECT_EQ(read_file(dir + "/box.obj"), object) << m.what;
        EXPECT_EQ(read_file(dir + "/box.asm"), source) << m.what;
        EXPECT_EQ(read_file(dir + "/BOX.V64"), image) << m.what;
    }
}

// A file that begins with an image's first word is an image whatever its
// size: 3,500 bytes of lines behind that word, under 4096 bytes with LF
// line ends and over it with CR LF, are refused alike.
TEST(NewcomerCommandLine, AFileBeginningAsAnImageIsOneWithEitherLineEnds) {
    if (!tools_built({"karvel"})) GTEST_SKIP() << "tools not built";
    std::string lines;
    while (lines.size() < 3500) lines += "u32 x;\n";
    for (bool crlf : {false, true}) {
        std::string text = std::string("\x40\x12\x37\x80") + lines;
        if (crlf)
            for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
        std::string dir = scratch_dir(crlf ? "image_word_crlf" : "image_word_lf");
        write_text(dir + "/game.c", text);
        ToolResult r = run_tool(tool_path("karvel"), {"game.c", "game.obj"}, dir, true);
        EXPECT_EQ(r.status, 1) << crlf;
        EXPECT_EQ(r.errors,
                  "game.c: error: a cartridge image, not a source file; name the source first, then the object file "
                  "to write\nUsage: karvel [-g] [--listing FILE] [-q] SRC.C DEST.OBJ\n")
            << crlf;
        EXPECT_FALSE(file_exists(dir + "/game.obj")) << crlf;
    }
}

// sumtik judges a file also as its checksums would leave it: 4,200 bytes of
// 0xFF have no line end, but their checksums hold a line feed, which would
// make the file text that a second run refuses. Both runs refuse it, and it
// stays as it was.
TEST(NewcomerCommandLine, SumtikRefusesAFileItsChecksumsWouldMakeText) {
    if (!tools_built({"sumtik"})) GTEST_SKIP() << "tools not built";
    std::string dir = scratch_dir("summed_into_text");
    const std::string bytes(4200, '\xFF');
    write_text(dir + "/BLANK.V64", bytes);
    for (int run = 0; run < 2; run++) {
        ToolResult r = run_tool(tool_path("sumtik"), {"BLANK.V64"}, dir, true);
        EXPECT_EQ(r.status, 1) << run;
        EXPECT_EQ(r.output, "") << run;
        EXPECT_EQ(r.errors,
                  "BLANK.V64: error: not a cartridge image: with its checksums written it would read as a source "
                  "file, which sumtik refuses\nUsage: sumtik [--check] [-q] IMAGE\n")
            << run;
        EXPECT_EQ(read_text(dir + "/BLANK.V64"), bytes) << run;
    }
}

// A source is taken for an object or an image by its first byte only when
// the rest of it fits one, and the file to be replaced is judged by all of
// its first 64 KiB, not by its first block.
TEST(NewcomerCommandLine, FileKindsAreJudgedByTheirWholeFirstBytes) {
    if (!tools_built({"mixor"})) GTEST_SKIP() << "tools not built";
    std::string dir = fixture("newcomer_kinds");
    std::string text_lines;
    while (text_lines.size() < 5000) text_lines += "; a line of text\n";
    write_text(dir + "/size.asm", std::string("SIZE EQU 4\n") + MAIN_ASM);  // begins as an object's kind byte
    write_text(dir + "/notes.txt", text_lines);                              // text past its first 4 KiB
    write_text(dir + "/late.bin", text_lines + std::string(1, '\0'));        // a NUL after 5000 bytes of text
    const std::string refused =
        "notes.txt: error: a source file, which the object file would replace; name the source first, then the "
        "object file to write\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errors;
    } cases[] = {
        {{"size.asm", "size.obj"}, 0, ""},
        {{"box.asm", "notes.txt"}, 1, refused},
        {{"box.asm", "late.bin"}, 0, ""},
    };
    for (const Case& c : cases) {
        ToolResult r = run_tool(tool_path("mixor"), c.args, dir, true);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        // A refusal's line comes first, the usage line after it.
        if (c.errors.empty()) {
            EXPECT_EQ(r.errors, "") << c.args[0] << " " << c.args[1];
        } else {
            EXPECT_EQ(r.errors.substr(0, c.errors.size()), c.errors) << c.args[0] << " " << c.args[1];
        }
    }
    EXPECT_EQ(read_file(dir + "/notes.txt").size(), text_lines.size());  // not replaced
    EXPECT_EQ(read_file(dir + "/late.bin")[0], 0x4D);                     // replaced by the object ('M')
}

TEST(NewcomerCommandLine, HelpStartsWithTheUsageLineOfUnknownOptions) {
    // The usage line printed for an unknown option is made from the table
    // of options the tool reads; its help must name the same ones.
    for (const char* tool : {"mixor", "karvel", "vantor", "sumtik", "n64dump"}) {
        if (!tools_built({tool})) continue;
        ToolResult help = run_tool(tool_path(tool), {"--help"});
        ToolResult wrong = run_tool(tool_path(tool), {"--no-such-option"}, "", true);
        std::string usage = wrong.errors.substr(wrong.errors.find('\n') + 1);
        EXPECT_EQ(help.output.substr(0, usage.size()), usage) << tool;
        EXPECT_NE(help.output.find("Exit status"), std::string::npos) << tool;
    }
}

TEST(NewcomerCommandLine, QuietRunsPrintOnlyProblems) {
    if (!tools_built({"mixor", "karvel", "vantor", "sumtik"})) GTEST_SKIP() << "tools not built";
    std::string dir = fixture("newcomer_quiet");
    write_text(dir + "/bad.asm", " PROC main\n ADDUI 4,4,1\n RETF\n NOP\n");
    write_text(dir + "/bad.c", "void main() {\n x = 1;\n}\n");
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        int status;
        std::string problems;  // everything printed, stdout and stderr together
    } cases[] = {
        {"mixor", {"-q", "box.asm", "quiet.obj"}, 0, ""},
        {"karvel", {"--quiet", "game.c", "game2.obj"}, 0, ""},
        {"vantor", {"-q", "box.obj"}, 0, ""},
        {"sumtik", {"-q", "BOX.V64"}, 0, ""},
        {"mixor", {"-q", "bad.asm", "bad.obj"}, 1,
         "bad.asm:2: error: syntax error 'ADDUI 4,4,1'\nbad.asm:2: note: did you mean ADDIU?\n"},
        {"karvel", {"-q", "bad.c", "bad.obj"}, 1, "bad.c:2: error: undefined symbol 'x'\n"},
        {"mixor", {"-q", "box.asm"}, 1, "Usage: mixor [-g] [--listing FILE] [--deps FILE] [--deps-target NAME] [-q] SRC.ASM DEST.OBJ\n"},
    };
    for (const Case& c : cases) {
        // stdout and stderr on one pipe: the problem lines must not follow
        // the console text into the sink.
        ToolResult r = run_tool(tool_path(c.tool), c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_EQ(r.output, c.problems) << c.args[1];
    }
    // The object is the one of a run without the option.
    EXPECT_EQ(read_file(dir + "/quiet.obj"), read_file(dir + "/box.obj"));
    EXPECT_EQ(read_file(dir + "/game2.obj"), read_file(dir + "/game.obj"));
    EXPECT_FALSE(file_exists(dir + "/bad.obj"));
}

TEST(NewcomerCommandLine, LinkerNamesTheImageAfterDashO) {
    if (!tools_built({"mixor", "karvel", "vantor"})) GTEST_SKIP() << "tools not built";
    std::string dir = fixture("newcomer_image_name");
    ToolResult named = run_tool(tool_path("vantor"), {"-o", "out/game.v64", "box.obj"}, dir, true);
    EXPECT_EQ(named.status, 1);  // the folder does not exist: the image cannot be created
    std::filesystem::create_directory(dir + "/out");
    named = run_tool(tool_path("vantor"), {"box.obj", "-o", "out/game.v64"}, dir, true);
    EXPECT_EQ(named.status, 1) << "options stand before the objects";
    named = run_tool(tool_path("vantor"), {"--map", "m.txt", "-o", "out/game.v64", "box.obj"}, dir, true);
    ASSERT_EQ(named.status, 0) << named.output << named.errors;
    EXPECT_NE(named.output.find("Saving out/game.v64:Done"), std::string::npos) << named.output;
    EXPECT_FALSE(file_exists(dir + "/BOX.V64"));
    ToolResult plain = run_tool(tool_path("vantor"), {"box.obj"}, dir, true);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(read_file(dir + "/out/game.v64"), read_file(dir + "/BOX.V64"));
    // An image named like an input is refused as before.
    ToolResult clash = run_tool(tool_path("vantor"), {"-o", "box.obj", "box.obj"}, dir, true);
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.errors, "box.obj: error: the image file would replace an input file of the link\n");
}

}  // namespace
