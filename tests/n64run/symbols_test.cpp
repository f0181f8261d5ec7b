// The symbol map reader in-process: names to addresses as the link uses
// them, addresses back to "name+0xOFF" within their object, and the
// problems of a file that is no map.
#include <gtest/gtest.h>

#include "symbols.h"
#include "tool_run.h"

namespace {

// The map of the linker guide's example: helper and count are defined again
// in sub1.obj and sub2.obj, where the link does not use them.
const char MAP[] =
    "8020007C 00000010 main.obj\n"
    "8020008C 00000008 sub1.obj\n"
    "80200094 00000004 sub 2.obj\n"
    "\n"
    "80001000 A reset sub1.obj\n"
    "8020007C T main main.obj\n"
    "80200084 T helper main.obj\n"
    "80200088 D flag main.obj\n"
    "8020008C t helper sub1.obj\n"
    "80200090 D count sub1.obj\n"
    "80200094 t helper sub 2.obj\n"
    "80200094 d count sub 2.obj\n";

// In a folder of the test's own: tests run side by side, and each clears
// its folder first.
SymbolMap read_map(const std::string& text) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = scratch_dir(std::string("symbols_") + (test ? test->name() : "")) + "/GAME.map";
    write_text(path, text);
    SymbolMap map;
    std::string error;
    EXPECT_TRUE(read_symbol_map(path, &map, &error)) << error;
    return map;
}

TEST(SymbolMap, NamesGiveTheAddressTheLinkUses) {
    for (const std::string& text : {std::string(MAP), crlf(MAP)}) {
        SymbolMap map = read_map(text);
        struct Case {
            const char* name;
            bool found;
            uint32_t address;
        } cases[] = {
            {"main", true, 0x8020007C},  {"helper", true, 0x80200084}, {"count", true, 0x80200090},
            {"reset", true, 0x80001000}, {"Main", false, 0},           {"mai", false, 0},
        };
        for (const Case& c : cases) {
            uint32_t address = 0;
            EXPECT_EQ(symbol_address(map, c.name, &address), c.found) << c.name;
            if (c.found) {
                EXPECT_EQ(address, c.address) << c.name;
            }
        }
        EXPECT_EQ(closest_symbol(map, "hepler"), "helper");
        EXPECT_EQ(closest_symbol(map, "COUNT"), "count");  // a change of case counts less than a letter
        EXPECT_EQ(closest_symbol(map, "flags"), "flag");
    }
}

TEST(SymbolMap, AddressesGiveTheNameAndOffsetWithinTheirObject) {
    SymbolMap map = read_map(MAP);
    struct Case {
        uint32_t address;
        const char* shown;
    } cases[] = {
        {0x8020007C, "main"},        {0x80200080, "main+0x4"},     {0x80200087, "helper+0x3"},
        {0x8020008C, "helper"},      // sub1's own helper: the code there is its
        {0x80200090, "count"},       {0x80200094, "helper"},       // a procedure and a variable: the first
        {0x80200097, "helper+0x3"},  {0x80001000, "reset"},        // absolute: only its own value
        {0x80001004, ""},            {0x80200040, ""},             // the start stub belongs to no object
        {0x80200098, ""},            {0x00000000, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(symbol_at(map, c.address), c.shown) << std::hex << c.address;
}

TEST(SymbolMap, WhatIsNoMapIsRefusedWithItsLine) {
    std::string dir = scratch_dir("symbols_bad");
    struct Case {
        const char* text;
        std::string problem;
    } cases[] = {
        {"8020007C 00000010 main.obj\n\n8020007C T main other.obj\n", ":3: not a line of a vantor map"},
        {"8020007C 00000010 main.obj\n\n8020007C X main main.obj\n", ":3: not a line of a vantor map"},
        {"8020007c 00000010 main.obj\n\n", ":1: not a line of a vantor map"},
        {"\n8020007C T main main.obj\n", ":1: not a line of a vantor map"},
        {"8020007C 00000010 main.obj\n", " is not a vantor map (no empty line after the objects)"},
        {"", " is not a vantor map (no empty line after the objects)"},
    };
    for (const Case& c : cases) {
        write_text(dir + "/BAD.map", c.text);
        SymbolMap map;
        std::string error;
        EXPECT_FALSE(read_symbol_map(dir + "/BAD.map", &map, &error)) << c.text;
        EXPECT_EQ(error, dir + "/BAD.map" + c.problem) << c.text;
    }
    SymbolMap map;
    std::string error;
    EXPECT_FALSE(read_symbol_map(dir + "/NONE.map", &map, &error));
    EXPECT_EQ(error, "cannot open symbol map " + dir + "/NONE.map");
}

TEST(SymbolMap, TheMapBesideAnImage) {
    EXPECT_EQ(map_beside("GAME.V64"), "GAME.map");
    EXPECT_EQ(map_beside("out/game.z64"), "out/game.map");
    EXPECT_EQ(map_beside("out.d/GAME"), "out.d/GAME.map");
    EXPECT_EQ(map_beside("dir/.V64"), "dir/.V64.map");
}

}  // namespace
