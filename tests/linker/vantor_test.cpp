// Black-box tests of vantor: a copy of the program beside a boot image of
// our own, objects written with the object format's writers, and the exact
// console text and image bytes compared.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "object_fixture.h"
#include "objfmt.h"

namespace {

ObjectFixture minimal_main() { return ObjectFixture{.kind = 'M', .procs = {{"main", 0}}, .code = code_words({0x03E00008})}; }

std::string counts_text(int procs, int calls, int vars, int seeks, unsigned long size) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%d PROCS & %d CALLS\n%d VARS & %d SEEKS\n[Size:%lu]\n", procs, calls, vars, seeks,
                  size);
    return buf;
}

std::string success_text(int procs, int calls, int vars, int seeks, unsigned long size, const std::string& image) {
    return BANNER + counts_text(procs, calls, vars, seeks, size) +
           "Connecting PROCS & CALLS:Done\nConnecting VARS & SEEKS:Done\n\n0 error(s)\nSaving " + image + ":Done";
}

const std::string HINTS =
    "----Use the Instruction \".MAIN\" to define object file as MAIN\n"
    "----And the Instruction \".SUB\" to define object file as SUB\n";

TEST(Vantor, NoArgumentsPrintsUsage) {
    LinkDir d("usage");
    ToolResult r = d.run({});
    EXPECT_EQ(r.output, std::string(BANNER) + "\nUsage: " + d.path("vantor") + " [file1.obj] [file2.obj]...\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Vantor, KindCheckAndMainCount) {
    LinkDir d("kinds");
    d.object("m1.obj", minimal_main());
    d.object("m2.obj", minimal_main());
    d.object("s1.obj", ObjectFixture{});
    d.object("s2.obj", ObjectFixture{});
    ObjectFixture lower_m = minimal_main();
    lower_m.kind = 'm';
    d.object("lower_m.obj", lower_m);
    ObjectFixture lower_s{};
    lower_s.kind = 's';
    d.object("lower_s.obj", lower_s);
    write_file(d.path("empty.obj"), {});
    std::filesystem::create_directory(d.path("folder.obj"));

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"s1.obj", "s2.obj"}, "\nMust have a MAIN object file!!!!!\n" + HINTS},
        {{"s1.obj", "m1.obj", "m2.obj"}, "\nToo many MAIN object files!!!!!!\n" + HINTS},
        // The first unknown kind ends the check at once, before MAIN counting.
        {{"m1.obj", "lower_s.obj", "m2.obj", "nothere.obj"}, "\nError Invalid Object file \"lower_s.obj\""},
        {{"s1.obj", "lower_m.obj"}, "\nError Invalid Object file \"lower_m.obj\""},
        {{"m1.obj", "nothere.obj"}, "\nError Can't open object file \"nothere.obj\"\n"},
        {{"m1.obj", "empty.obj"}, "\nError Empty object file \"empty.obj\"\n"},
        {{"folder.obj", "m1.obj"}, "\nError Can't read object file \"folder.obj\"\n"},
    };
    for (const Case& c : cases) {
        ToolResult r = d.run(c.args);
        EXPECT_EQ(r.output, BANNER + c.message) << c.args[1];
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_TRUE(d.outputs().empty()) << c.args[1];
    }
}

TEST(Vantor, MinimalLinkLayout) {
    LinkDir d("minimal");
    d.object("demo.obj", minimal_main());
    ToolResult r = d.run({"demo.obj"});
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 64, "DEMO.V64"));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(d.outputs(), std::vector<std::string>{"DEMO.V64"});

    std::vector<uint8_t> rom = read_file(d.path("DEMO.V64"));
    std::vector<uint8_t> boot = boot_fixture();
    ASSERT_EQ(rom.size(), 0x140000u);
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 8, rom.begin() + 12), hex_bytes("20 80 00 00"));
    EXPECT_TRUE(std::equal(rom.begin(), rom.begin() + 8, boot.begin()));
    EXPECT_TRUE(std::equal(rom.begin() + 12, rom.begin() + 0x1000, boot.begin() + 12));
    std::vector<uint8_t> entry = hex_bytes("08 0C 10 00");
    entry.resize(0x40, 0);
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x1000, rom.begin() + 0x1040), entry);
    // The start stub in V64 order, "jal main" at 0x28, then main's code.
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x1040, rom.begin() + 0x1080),
              hex_bytes("00 00 00 00  00 00 00 00  00 00 00 00  1D 3C 3F 80"
                        "BD 37 F0 FF  00 00 00 00  00 00 00 00  00 00 00 00"
                        "00 00 00 00  00 00 00 00  08 0C 1F 00  00 00 00 00"
                        "00 00 00 00  00 00 00 00  00 00 00 00  E0 03 08 00"));
    EXPECT_TRUE(std::all_of(rom.begin() + 0x1080, rom.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(Vantor, ResolvesCallsAndSeeksAcrossObjects) {
    LinkDir d("resolve");
    ObjectFixture main_obj{
        .kind = 'M',
        .procs = {{"main", 0}, {"dup", 4}},
        .calls = {{"sub", 0x08}, {"dup", 0x0C}, {"ext", 0x10}},
        .vars = {{"mv", 0x10}},
        .seeks = {{"big", 0x14}, {"big", 0x1C}, {"big", 0x24}, {"mv", 0x30}},
        .code = code_words({0x03E00008, 0x00000000, 0x12345678, 0, 0,  //
                            0x3C0415E9, 0x24840000,                    // carry
                            0x3C0505E9, 0x34A50000,                    // neither flag
                            0x3C0635E9, 0xDEADBEEF, 0x24C60000,        // carry and gap
                            0x3C0725E9, 0xCAFEF00D, 0x34E70000}),      // gap
    };
    ObjectFixture sub1{.procs = {{"sub", 0}, {"dup", 4}, {"ext", 0x80001000}},
                    .vars = {{"big", 0x80208000}},
                    .code = code_words({0x03E00008, 0})};
    ObjectFixture sub2{.procs = {{"sub", 0}}, .code = code_words({0x03E00008})};
    d.object("main.obj", main_obj);
    d.object("sub1.obj", sub1);
    d.object("sub2.obj", sub2);
    // MAIN named after the SUB objects still loads first; a SUB named twice
    // loads twice.
    ToolResult r = d.run({"sub1.obj", "sub2.obj", "main.obj", "sub2.obj"});
    EXPECT_EQ(r.output, success_text(7, 4, 2, 4, 136, "MAIN.V64"));
    ASSERT_EQ(r.status, 0);
    std::vector<uint8_t> rom = read_file(d.path("MAIN.V64"));
    auto image_word = [&](uint32_t offset) { return v64_word(rom, 0x1040 + offset); };
    EXPECT_EQ(image_word(0x28), 0x0C08001Fu);  // jal 0x8020007C, main in the MAIN object
    EXPECT_EQ(image_word(0x3C + 0x08), 0x0C08002Eu);  // sub1's "sub" at 120, not sub2's
    EXPECT_EQ(image_word(0x3C + 0x0C), 0x0C080020u);  // MAIN's "dup" wins over sub1's
    EXPECT_EQ(image_word(0x3C + 0x10), 0x0C000400u);  // absolute 0x80001000
    const uint32_t pairs[] = {0x3C048021, 0x24848000, 0x3C058020, 0x34A58000, 0x3C068021,
                              0xDEADBEEF, 0x24C68000, 0x3C078020, 0xCAFEF00D, 0x34E7008C};
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(image_word(0x3C + 0x14 + 4 * i), pairs[i]) << i;
    EXPECT_EQ(image_word(0x78), 0x03E00008u);
    EXPECT_EQ(image_word(0x84), 0x03E00008u);  // second copy of sub2
    EXPECT_EQ(rom[0x1040 + 136], 0xFF);
}

TEST(Vantor, UnresolvedNamesAreAllReportedAndNothingIsWritten) {
    LinkDir d("unresolved");
    ObjectFixture obj{.kind = 'M',
                   .procs = {{"Main", 0}},
                   .calls = {{"helper", 0}, {std::string(28, 'h') + "tail", 0}},
                   .seeks = {{"counter", 4}},
                   .code = code_words({0, 0x3C010000, 0x24210000})};
    d.object("main.obj", obj);
    write_text(d.path("MAIN.V64"), "old image");
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.output, BANNER + counts_text(1, 3, 0, 1, 72) +
                            "Connecting PROCS & CALLS:\n"
                            "Error Can't find PROC (main) [0:0]\n"
                            "Error Can't find PROC (helper) [0:1]\n"
                            "Error Can't find PROC (" + std::string(28, 'h') + ") [0:2]\n"
                            "Done\n"
                            "Connecting VARS & SEEKS:\n"
                            "Error Can't find VARS (counter) [0:0]\n"
                            "Done\n"
                            "\n4 error(s)\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_text(d.path("MAIN.V64")), "old image");
    EXPECT_EQ(d.outputs(), std::vector<std::string>{"MAIN.V64"});
}

TEST(Vantor, RecordNumbersNamePageAndSlot) {
    LinkDir d("numbers");
    ObjectFixture obj = minimal_main();
    obj.code = code_words(std::vector<uint32_t>(512, 0));
    for (uint32_t k = 1; k < 512; k++) obj.calls.push_back({"main", 4 * k});
    obj.calls.push_back({"missing", 0});  // CALLS record 512, after the stub's
    obj.seeks.push_back({"gone", 0});
    d.object("main.obj", obj);
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.output, BANNER + counts_text(1, 513, 0, 1, 60 + 2048) +
                            "Connecting PROCS & CALLS:\nError Can't find PROC (missing) [1:0]\nDone\n"
                            "Connecting VARS & SEEKS:\nError Can't find VARS (gone) [0:0]\nDone\n\n2 error(s)\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(d.outputs().empty());
}

TEST(Vantor, TruncatedObjectsAreRefusedAtEveryField) {
    LinkDir d("truncated");
    ObjectFixture obj{.kind = 'M',
                   .procs = {{"main", 0}},
                   .calls = {{"main", 4}},
                   .vars = {{"v", 8}},
                   .seeks = {{"v", 0}},
                   .fixups = {{0, 8}},
                   .code = code_words({0x3C010000, 0x24210000, 0, 0})};
    std::vector<uint8_t> whole = object_bytes(obj);
    d.object("whole.obj", obj);
    ASSERT_EQ(d.run({"whole.obj"}).status, 0);
    std::filesystem::remove(d.path("WHOLE.V64"));
    for (size_t cut = 1; cut < whole.size(); cut++) {
        write_file(d.path("cut.obj"), std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        ToolResult r = d.run({"cut.obj"});
        EXPECT_EQ(r.output, std::string(BANNER) + "\nError Object file \"cut.obj\" ends before its last field\n")
            << "cut at " << cut;
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(d.outputs().empty());
    }
}

TEST(Vantor, CapacitiesAndPositionsAreChecked) {
    LinkDir d("limits");
    auto many = [](const std::string& stem, size_t n, uint32_t step) {
        std::vector<NamedValue> v;
        for (size_t i = 0; i < n; i++) v.push_back({stem + std::to_string(i), static_cast<uint32_t>(i * step)});
        return v;
    };
    ObjectFixture full_procs = minimal_main();
    full_procs.procs = many("p", 16384, 0);
    full_procs.procs[0].name = "main";
    d.object("full_procs.obj", full_procs);
    d.object("one_proc.obj", ObjectFixture{.procs = {{"x", 0}}});
    ObjectFixture full_calls = minimal_main();
    full_calls.calls = std::vector<NamedValue>(16384, NamedValue{"main", 0});  // 16385 with the stub's
    d.object("full_calls.obj", full_calls);
    ObjectFixture fixups_256{.kind = 'M', .procs = {{"main", 0}}, .code = code_words({0, 0})};
    fixups_256.fixups.assign(256, {0, 0});
    d.object("fixups_256.obj", fixups_256);
    ObjectFixture fixups_257 = fixups_256;
    fixups_257.fixups.push_back({0, 0});
    d.object("fixups_257.obj", fixups_257);
    ObjectFixture fixup_out{.kind = 'M', .procs = {{"main", 0}}, .fixups = {{0, 0}, {4, 0}}, .code = code_words({0, 0})};
    d.object("fixup_out.obj", fixup_out);
    ObjectFixture fixup_wrap = fixup_out;
    fixup_wrap.fixups = {{0xFFFFFFF0, 0}};
    d.object("fixup_wrap.obj", fixup_wrap);
    ObjectFixture too_long = minimal_main();
    too_long.code.clear();
    std::vector<uint8_t> too_long_bytes = object_bytes(too_long);
    store_be32(too_long_bytes.data() + too_long_bytes.size() - 4, 0x13EFC0 - 60 + 1);
    write_file(d.path("too_long.obj"), too_long_bytes);

    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const std::string boot = d.path("START.V64");
    const Case cases[] = {
        {{"full_procs.obj", "one_proc.obj"},
         "\nError Too many PROCS in \"one_proc.obj\" (at most 16384 in all objects together)\n"},
        {{"full_calls.obj"}, "\nError Too many CALLS in \"full_calls.obj\" (at most 16384 in all objects together)\n"},
        {{"fixups_257.obj"}, "\nError Too many FIXUPS in \"fixups_257.obj\" (257, at most 256 per object)\n"},
        {{"fixup_out.obj"}, "\nError FIXUPS position outside the image in \"fixup_out.obj\" (entry 1 at 4)\n"},
        {{"fixup_wrap.obj"},
         "\nError FIXUPS position outside the image in \"fixup_wrap.obj\" (entry 0 at FFFFFFF0)\n"},
        {{"too_long.obj"}, "\nError Image too long: \"too_long.obj\" would end it at 1306561 bytes, a cartridge "
                           "holds 1306560\n"},
    };
    for (const Case& c : cases) {
        ToolResult r = d.run(c.args);
        EXPECT_EQ(r.output, BANNER + c.output) << c.args[0];
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_TRUE(d.outputs().empty()) << c.args[0];
    }
    // Exactly at capacity links, and the number of objects has no limit.
    ToolResult r = d.run({"full_procs.obj"});
    EXPECT_EQ(r.status, 0) << r.output;
    r = d.run({"fixups_256.obj"});
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> forty{"fixups_256.obj"};
    for (int i = 0; i < 40; i++) forty.push_back("one_proc.obj");
    r = d.run(forty);
    EXPECT_EQ(r.output, success_text(41, 1, 0, 0, 68, "FIXUPS_256.V64"));
}

TEST(Vantor, FailedRenameLeavesNothingBehind) {
    LinkDir d("rename");
    d.object("game.obj", minimal_main());
    std::filesystem::create_directories(d.path("GAME.V64/inside"));
    ToolResult r = d.run({"game.obj"});
    EXPECT_EQ(r.output, BANNER + counts_text(1, 1, 0, 0, 64) +
                            "Connecting PROCS & CALLS:Done\nConnecting VARS & SEEKS:Done\n\n0 error(s)\n"
                            "Saving GAME.V64:\nError Can't write image file \"GAME.V64\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(d.outputs(), std::vector<std::string>{"GAME.V64"});
    EXPECT_TRUE(std::filesystem::is_directory(d.path("GAME.V64/inside")));
}

TEST(Vantor, ReferencePositionsOutsideTheImageAreErrors) {
    LinkDir d("positions");
    ObjectFixture obj{.kind = 'M',
                   .procs = {{"main", 0}},
                   .calls = {{"main", 4}, {"main", 0xFFFFFFF0}, {"main", 6}},
                   .vars = {{"v", 0}},
                   .seeks = {{"v", 0}, {"v", 4}, {"v", 8}},
                   .code = code_words({0x00002000, 0x00000000, 0x00000000})};
    // Seek 0 needs words 0 and 8 (gap flag): fine. Seek 4 needs 4 and 8:
    // fine. Seek 8 needs 8 and 12: outside. Call at 4 is inside; call at
    // 0xFFFFFFF0 wraps past 4 GiB; call at 6 is the word at 4.
    d.object("main.obj", obj);
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.output, BANNER + counts_text(1, 4, 1, 3, 72) +
                            "Connecting PROCS & CALLS:\n"
                            "Error CALLS position outside the image (main) [0:2]\n"
                            "Done\n"
                            "Connecting VARS & SEEKS:\n"
                            "Error SEEKS position outside the image (v) [0:2]\n"
                            "Done\n\n2 error(s)\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(d.outputs().empty());

    // A gap flag that pushes the second word past the end.
    ObjectFixture gap{.kind = 'M', .procs = {{"main", 0}}, .vars = {{"v", 0}}, .seeks = {{"v", 4}},
                   .code = code_words({0, 0x00002000, 0})};
    d.object("gap.obj", gap);
    r = d.run({"gap.obj"});
    EXPECT_EQ(r.output, BANNER + counts_text(1, 1, 1, 1, 72) +
                            "Connecting PROCS & CALLS:Done\n"
                            "Connecting VARS & SEEKS:\n"
                            "Error SEEKS position outside the image (v) [0:0]\n"
                            "Done\n\n1 error(s)\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Vantor, ImageOfExactlyCartridgeSizeHasNoFill) {
    LinkDir d("exact");
    ObjectFixture obj = minimal_main();
    obj.code.assign(0x13EFC0 - 60, 0x5A);
    obj.code[obj.code.size() - 2] = 0x12;
    obj.code[obj.code.size() - 1] = 0x34;
    d.object("big.obj", obj);
    ToolResult r = d.run({"big.obj"});
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 0x13EFC0, "BIG.V64"));
    std::vector<uint8_t> rom = read_file(d.path("BIG.V64"));
    ASSERT_EQ(rom.size(), 0x140000u);
    EXPECT_EQ(rom[0x13FFFE], 0x34);
    EXPECT_EQ(rom[0x13FFFF], 0x12);
    EXPECT_EQ(std::count(rom.begin() + 0x107C, rom.end(), 0xFF), 0);  // past the stub
}

TEST(Vantor, OddLengthImageKeepsItsLastByte) {
    LinkDir d("odd");
    ObjectFixture main_obj = minimal_main();
    main_obj.code = hex_bytes("11 22 33");
    d.object("odd.obj", main_obj);
    ToolResult r = d.run({"odd.obj"});
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 63, "ODD.V64"));
    std::vector<uint8_t> rom = read_file(d.path("ODD.V64"));
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x107C, rom.begin() + 0x1082), hex_bytes("22 11 FF 33 FF FF"));

    // A SUB object behind it starts off the word grid, at 63: its call at 0
    // and its procedure's address both round down to the word at 60.
    d.object("sub.obj", ObjectFixture{.procs = {{"s", 0}}, .calls = {{"s", 0}}, .code = {0x44}});
    r = d.run({"odd.obj", "sub.obj"});
    EXPECT_EQ(r.output, success_text(2, 2, 0, 0, 64, "ODD.V64"));
    rom = read_file(d.path("ODD.V64"));
    EXPECT_EQ(v64_word(rom, 0x107C), 0x0C08001Fu);
    EXPECT_EQ(rom[0x1080], 0xFF);
}

// Objects are opened once for their kind and their load, as long as not
// too many are open at once; beyond that they are opened again. Either way
// each object's code lands in argument order behind MAIN, itself loaded
// first wherever it stands.
TEST(Vantor, ManyObjectsLoadInTheirOrder) {
    LinkDir d("many");
    const int subs = 300;  // more than the linker keeps open
    std::vector<std::string> args;
    for (int i = 0; i < subs; i++) {
        args.push_back(std::to_string(i).append(".obj"));
        d.object(args.back(), ObjectFixture{.code = code_words({0x5A000000u + static_cast<uint32_t>(i)})});
    }
    d.object("main.obj", minimal_main());
    args.insert(args.begin() + subs / 2, "main.obj");
    ToolResult r = d.run(args);
    const uint32_t size = 64 + 4 * subs;
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, size, "MAIN.V64"));
    std::vector<uint8_t> rom = read_file(d.path("MAIN.V64"));
    ASSERT_EQ(rom.size(), 0x140000u);
    for (int i = 0; i < subs; i++)
        ASSERT_EQ(v64_word(rom, 0x1040 + 64 + 4 * i), 0x5A000000u + static_cast<uint32_t>(i)) << i;
}

TEST(Vantor, BootImageComesFromTheExecutablesDirectory) {
    LinkDir d("boot_dir");
    d.object("main.obj", minimal_main());
    // Another START.V64 in the working directory, and a link to the program
    // from a third directory: neither is used.
    std::string other = scratch_dir("linker/boot_other");
    std::vector<uint8_t> decoy(4096, 0xEE);
    write_file(other + "/START.V64", decoy);
    std::filesystem::create_symlink(d.path("vantor"), other + "/vantor");
    // A longer START.V64 gives only its first 4096 bytes.
    std::vector<uint8_t> boot = boot_fixture();
    std::vector<uint8_t> longer = boot;
    longer.resize(6000, 0xAB);
    write_file(d.path("START.V64"), longer);
    for (const std::string& program : {d.path("vantor"), other + "/vantor"}) {
        ToolResult r = run_tool(program, {d.path("main.obj")}, other);
        EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 64, d.path("MAIN.V64")));
        std::vector<uint8_t> rom = read_file(d.path("MAIN.V64"));
        ASSERT_EQ(rom.size(), 0x140000u);
        EXPECT_TRUE(std::equal(rom.begin() + 12, rom.begin() + 0x1000, boot.begin() + 12)) << program;
        EXPECT_EQ(word_at(rom, 0x1000), 0x080C1000u);
        std::filesystem::remove(d.path("MAIN.V64"));
    }
    EXPECT_FALSE(file_exists(other + "/MAIN.V64"));
}

TEST(Vantor, MissingOrShortBootImageWritesNothing) {
    LinkDir d("boot_missing", false);
    d.object("main.obj", minimal_main());
    const std::string boot = d.path("START.V64");
    const std::string before_save = BANNER + counts_text(1, 1, 0, 0, 64) +
                                    "Connecting PROCS & CALLS:Done\nConnecting VARS & SEEKS:Done\n\n0 error(s)\n";
    ToolResult r = d.run({"main.obj"});
    EXPECT_EQ(r.output, before_save + "\nError Can't open boot image \"" + boot + "\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(d.outputs().empty());

    std::vector<uint8_t> short_boot = boot_fixture();
    short_boot.pop_back();
    write_file(boot, short_boot);
    r = d.run({"main.obj"});
    EXPECT_EQ(r.output, before_save + "\nError Boot image \"" + boot + "\" holds 4095 bytes, fewer than 4096\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(d.outputs().empty());
}

TEST(Vantor, ImageIsWrittenBesideTheMainObject) {
    LinkDir d("beside");
    std::filesystem::create_directory(d.path("work.d"));
    d.object("work.d/game.obj", minimal_main());
    ToolResult r = d.run({"work.d/game.obj"});
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 64, "work.d/GAME.V64"));
    EXPECT_EQ(read_file(d.path("work.d/GAME.V64")).size(), 0x140000u);
    EXPECT_TRUE(d.outputs() == std::vector<std::string>{"work.d"});

    d.object("a.b.obj", minimal_main());
    r = d.run({"a.b.obj"});
    EXPECT_EQ(r.output, success_text(1, 1, 0, 0, 64, "A.V64"));
    EXPECT_TRUE(file_exists(d.path("A.V64")));
}

TEST(Vantor, ImageNeverReplacesAnInput) {
    LinkDir d("replace_input");
    // A MAIN object named like its own image, and START.V64 as the MAIN
    // object's name: both would be lost to the image.
    d.object("GAME.V64", minimal_main());
    std::vector<uint8_t> object_before = read_file(d.path("GAME.V64"));
    const std::string before_save = BANNER + counts_text(1, 1, 0, 0, 64) +
                                    "Connecting PROCS & CALLS:Done\nConnecting VARS & SEEKS:Done\n\n0 error(s)\n";
    ToolResult r = d.run({"GAME.V64"});
    EXPECT_EQ(r.output, before_save + "\nError Image file \"GAME.V64\" would replace an input file\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(d.path("GAME.V64")), object_before);

    std::vector<uint8_t> boot_before = read_file(d.path("START.V64"));
    d.object("start.obj", minimal_main());
    std::filesystem::rename(d.path("start.obj"), d.path("start"));
    r = d.run({"start"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("would replace an input file"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(d.path("START.V64")), boot_before);
}

}  // namespace
