// The linker's problem lines on stderr: "OBJECT: error: TEXT", naming the
// file that holds the faulty record and, for a CALLS or SEEKS record, the
// procedure whose code holds the reference. The console text stays as it is.
#include <gtest/gtest.h>

#include "diagnostics.h"
#include "object_fixture.h"

namespace {

struct Faulty {
    const char* what;
    std::vector<std::pair<std::string, ObjectFixture>> objects;
    std::vector<std::string> args;
    std::string console;  // a console line of the problem, as before
    std::string errors;   // stderr, exactly
};

ObjectFixture main_object(std::vector<NamedValue> procs, std::vector<NamedValue> calls = {},
                          std::vector<NamedValue> seeks = {}) {
    return ObjectFixture{.kind = 'M', .procs = procs, .calls = calls, .seeks = seeks,
                         .code = code_words({0, 0, 0, 0, 0, 0, 0x03E00008, 0})};
}

ObjectFixture sub_object(std::vector<NamedValue> procs, std::vector<NamedValue> calls = {},
                         std::vector<NamedValue> seeks = {}) {
    ObjectFixture o = main_object(procs, calls, seeks);
    o.kind = 'S';
    return o;
}

std::vector<Faulty> cases() {
    ObjectFixture fixups = sub_object({});
    fixups.fixups = {{0, 8}, {0x40, 0}};
    ObjectFixture odd = main_object({{"main", 0}});
    odd.kind = 'X';
    return {
        {"a call in the procedure nearest before it",
         {{"main.obj", main_object({{"main", 0}, {"helper", 8}, {"far", 0x10000000}}, {{"gone", 12}})}},
         {"main.obj"},
         "Error Can't find PROC (gone) [0:1]\n",
         "main.obj: error: can't find PROC 'gone', called in procedure 'helper'\n"},
        {"of procedures at one position the first, absolute ones and later ones aside",
         {{"main.obj", main_object({{"main", 0}, {"a", 8}, {"b", 8}, {"abs", 0x10000000}, {"c", 16}}, {{"gone", 12}})}},
         {"main.obj"},
         "Error Can't find PROC (gone) [0:1]\n",
         "main.obj: error: can't find PROC 'gone', called in procedure 'a'\n"},
        {"a procedure of empty name taken as none: the next one before the call follows it",
         {{"main.obj", main_object({{"main", 0}, {"", 8}, {"x", 4}}, {{"gone", 12}})}},
         {"main.obj"},
         "Error Can't find PROC (gone) [0:1]\n",
         "main.obj: error: can't find PROC 'gone', called in procedure 'x'\n"},
        {"behind a procedure of empty name the one after it, of each call by its position",
         {{"main.obj", main_object({{"main", 0}, {"", 16}, {"b", 8}, {"c", 20}},
                                   {{"gone", 4}, {"gone", 12}, {"gone", 16}, {"gone", 24}})}},
         {"main.obj"},
         "Error Can't find PROC (gone) [0:4]\n",
         "main.obj: error: can't find PROC 'gone', called in procedure 'main'\n"
         "main.obj: error: can't find PROC 'gone', called in procedure 'b'\n"
         "main.obj: error: can't find PROC 'gone', called in procedure 'b'\n"
         "main.obj: error: can't find PROC 'gone', called in procedure 'c'\n"},
        {"records of later objects in load order, MAIN first",
         {{"main.obj", main_object({{"main", 0}}, {{"main", 4}})},
          {"a.obj", sub_object({{"p", 8}}, {{"early", 0}})},
          {"b.obj", sub_object({{"q", 0}, {"r", 16}}, {}, {{"v", 16}, {"w", 4}})}},
         {"a.obj", "main.obj", "b.obj"},
         "Error Can't find PROC (early) [0:2]\n",
         "a.obj: error: can't find PROC 'early', called at code offset 0x0, before any procedure of this object\n"
         "b.obj: error: can't find VARS 'v', used in procedure 'r'\n"
         "b.obj: error: can't find VARS 'w', used in procedure 'q'\n"},
        // A newcomer's names: a procedure where a variable is wanted, the
        // reverse, and a misspelt one; a far name gets no guess.
        {"a procedure named by MOVE or MOVEA, a variable called, close and far names",
         {{"main.obj", main_object({{"main", 0}}, {{"count", 4}, {"fill_rekt", 8}, {"xyzzy", 12}},
                                   {{"loop", 16}, {"scroe", 20}})},
          {"lib.obj", [] {
               ObjectFixture o = sub_object({{"loop", 0}, {"fill_rect", 4}});
               o.vars = {{"count", 8}, {"score", 12}};
               return o;
           }()}},
         {"main.obj", "lib.obj"},
         "Error Can't find PROC (count) [0:1]\n",
         "main.obj: error: can't find PROC 'count', called in procedure 'main'\n"
         "main.obj: note: 'count' is a variable of lib.obj, not a procedure: CALL reaches only procedures\n"
         "main.obj: error: can't find PROC 'fill_rekt', called in procedure 'main'\n"
         "main.obj: note: did you mean 'fill_rect' (a procedure of lib.obj)?\n"
         "main.obj: error: can't find PROC 'xyzzy', called in procedure 'main'\n"
         "main.obj: error: can't find VARS 'loop', used in procedure 'main'\n"
         "main.obj: note: 'loop' is a procedure of lib.obj, not a variable: MOVE and MOVEA reach only variables "
         "(DW, .TAG, XVAR, or a declaration of the language)\n"
         "main.obj: error: can't find VARS 'scroe', used in procedure 'main'\n"
         "main.obj: note: did you mean 'score' (a variable of lib.obj)?\n"},
        // Calls of the runtime library in a link without it: one note for
        // the first, nothing guessed for the others.
        {"the runtime library not linked",
         {{"main.obj", main_object({{"main", 0}, {"video_in", 4}}, {{"video_init", 4}, {"fill_rect", 8}, {"video_ini", 12}})}},
         {"main.obj"},
         "Error Can't find PROC (video_init) [0:1]\n",
         "main.obj: error: can't find PROC 'video_init', called in procedure 'video_in'\n"
         "main.obj: note: 'video_init' is a procedure of the runtime library, which this link lacks: link its "
         "objects too (runtime/*.obj of the toolchain; RUNTIME in n64cart_add_image, RUNTIME := 1 with make)\n"
         "main.obj: error: can't find PROC 'fill_rect', called in procedure 'video_in'\n"
         "main.obj: error: can't find PROC 'video_ini', called in procedure 'video_in'\n"
         "main.obj: note: did you mean 'video_in' (a procedure of main.obj)?\n"},
        {"no PROC main in the MAIN object",
         {{"game.obj", main_object({{"start", 0}})}},
         {"game.obj"},
         "Error Can't find PROC (main) [0:0]\n",
         "game.obj: error: can't find PROC 'main': the MAIN object must define PROC main, where the program starts\n"},
        {"a reference outside the image",
         {{"main.obj", main_object({{"main", 0}}, {{"main", 0x100}})}},
         {"main.obj"},
         "Error CALLS position outside the image (main) [0:1]\n",
         "main.obj: error: CALLS record 'main' at code offset 0x100 lies outside the image (in procedure 'main')\n"},
        {"an object of no known kind", {{"main.obj", main_object({{"main", 0}})}, {"odd.obj", odd}},
         {"main.obj", "odd.obj"},
         "\nError Invalid Object file \"odd.obj\"",
         "odd.obj: error: not an object file: its kind byte is 0x58, neither 'M' (MAIN) nor 'S' (SUB)\n"},
        {"no MAIN object", {{"s1.obj", sub_object({})}, {"s2.obj", sub_object({})}},
         {"s1.obj", "s2.obj"},
         "\nMust have a MAIN object file!!!!!\n",
         "s1.obj: error: no MAIN object file among the 2 given; mark the one that defines main with .MAIN\n"},
        {"every further MAIN object",
         {{"m1.obj", main_object({{"main", 0}})}, {"m2.obj", main_object({{"main", 0}})}, {"s.obj", sub_object({})}},
         {"m1.obj", "s.obj", "m2.obj", "m2.obj"},
         "\nToo many MAIN object files!!!!!!\n",
         "m2.obj: error: a second MAIN object file (m1.obj is MAIN already); mark all others .SUB\n"
         "m2.obj: error: a second MAIN object file (m1.obj is MAIN already); mark all others .SUB\n"},
        {"a missing object", {{"main.obj", main_object({{"main", 0}})}},
         {"main.obj", "nope.obj"},
         "\nError Can't open object file \"nope.obj\"\n",
         "nope.obj: error: can't open object file\n"},
        {"a fixup entry outside the code, numbered from 0",
         {{"main.obj", main_object({{"main", 0}})}, {"fix.obj", fixups}},
         {"main.obj", "fix.obj"},
         "\nError FIXUPS position outside the image in \"fix.obj\" (entry 1 at 40)\n",
         "fix.obj: error: FIXUPS entry 1 (numbered from 0) at position 0x40 lies outside the object's code\n"},
        {"the image would replace its own input",
         {{"GAME.V64", main_object({{"main", 0}})}},
         {"GAME.V64"},
         "\nError Image file \"GAME.V64\" would replace an input file\n",
         "GAME.V64: error: the image file would replace an input file of the link\n"},
    };
}

TEST(LinkerDiagnostics, FaultyLinksNameTheObjectAndTheProcedure) {
    for (const Faulty& f : cases()) {
        SCOPED_TRACE(f.what);
        LinkDir d("diag");
        for (const auto& [name, object] : f.objects) d.object(name, object);
        ToolResult r = d.run(f.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, f.errors);
        EXPECT_NE(r.output.find(f.console), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("error:"), std::string::npos) << "stdout keeps the console text only";
    }
}

TEST(LinkerDiagnostics, CutObjectAndMissingBootImageNameTheirFile) {
    LinkDir d("diag_files", false);
    std::vector<uint8_t> whole = object_bytes(main_object({{"main", 0}}));
    write_file(d.path("cut.obj"), std::vector<uint8_t>(whole.begin(), whole.begin() + 10));
    EXPECT_EQ(d.run({"cut.obj"}).errors, "cut.obj: error: the object file ends before its last field\n");
    d.object("main.obj", main_object({{"main", 0}}));
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, d.path("START.V64") + ": error: can't open the boot image (it belongs beside the vantor program)\n");
    write_file(d.path("START.V64"), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(d.run({"main.obj"}).errors, d.path("START.V64") + ": error: the boot image holds 100 bytes, fewer than 4096\n");
}

TEST(LinkerDiagnostics, CleanLinkWritesNothingOnStderr) {
    LinkDir d("diag_clean");
    d.object("main.obj", main_object({{"main", 0}, {"helper", 8}}, {{"helper", 4}}));
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.errors, "");
}

TEST(LinkerDiagnostics, HelpAndVersionExitZero) {
    LinkDir d("diag_help");
    ToolResult help = d.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: vantor [--map FILE] [--elf FILE] [-o IMAGE] [-q] MAIN.OBJ SUB.OBJ ...\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("  --version   "), std::string::npos);
    EXPECT_NE(help.output.find("Exit status: 0 when the image was written; 1"), std::string::npos);
    ToolResult version = d.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("vantor (n64cart) ") + TOOLCHAIN_VERSION + "\n");
    EXPECT_TRUE(d.outputs().empty());
}

}  // namespace
