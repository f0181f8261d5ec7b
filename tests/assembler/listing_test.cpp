// mixor --listing: the listing of a small source, exactly, with the console
// text and the object those of the same run without the option.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

const char* const SOURCE =
    "SP EQU 29\n"
    "    DW count\n"
    "; the code\n"
    "        PROC main\n"
    "loop:   ADDIU SP,SP,0xFFFC\n"
    "        MOVE 4,count\n"
    "        .BYTE \"AB\"\n"
    "        BEQ 4,5,loop\n"
    "        .STRING \"two\n"
    "lines, and more than 16 bytes\"\n"
    "        RETF\n";

const char* const LISTING =
    "Listing of src.asm: line, code position (object-relative: 0 is the object's first code byte), words\n"
    "    1                                                 SP EQU 29\n"
    "    2  00000000  0000ABCD                                 DW count\n"
    "    3                                                 ; the code\n"
    "    4                                                         PROC main\n"
    "    5  00000004  27BDFFFC                             loop:   ADDIU SP,SP,0xFFFC\n"
    "    6  00000008  3C0115E9 8C2400FF                            MOVE 4,count\n"
    "    7  00000010  41420000                                     .BYTE \"AB\"\n"
    "    8  00000014  1085FFFB                                     BEQ 4,5,loop\n"
    "    9  00000018  74776F0D 0A6C696E 65732C20 616E6420          .STRING \"two\n"
    "       00000028  6D6F7265 20746861 6E203136 20627974\n"
    "       00000038  65730000\n"
    "   10                                                 lines, and more than 16 bytes\"\n"
    "   11  0000003C  03E00008                                     RETF\n";

}  // namespace

TEST(AssemblerListing, EveryLineWithItsPositionAndWords) {
    for (bool dos : {false, true}) {
        std::string dir = scratch_dir(dos ? "asm_listing_crlf" : "asm_listing_lf");
        write_text(dir + "/src.asm", dos ? crlf(SOURCE) : SOURCE);
        ToolResult with = run_tool(tool_path("mixor"), {"--listing", "src.lst", "src.asm", "with.obj"}, dir);
        ToolResult without = run_tool(tool_path("mixor"), {"src.asm", "with.obj"}, dir);
        ASSERT_EQ(with.status, 0) << with.output;
        EXPECT_EQ(with.output, without.output);
        std::vector<uint8_t> object = read_file(dir + "/with.obj");
        run_tool(tool_path("mixor"), {"--listing", "src.lst", "src.asm", "with.obj"}, dir);
        EXPECT_EQ(read_file(dir + "/with.obj"), object);
        EXPECT_EQ(read_text(dir + "/src.lst"), LISTING) << (dos ? "CR LF" : "LF");
    }
}

TEST(AssemblerListing, NotWrittenWhenTheObjectIsNot) {
    std::string dir = scratch_dir("asm_listing_failed");
    write_text(dir + "/src.asm", "        FOO 1,2\n        RETF\n");
    ToolResult r = run_tool(tool_path("mixor"), {"--listing", "src.lst", "src.asm", "out.obj"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_exists(dir + "/src.lst"));
    EXPECT_FALSE(file_exists(dir + "/out.obj"));
}

TEST(AssemblerListing, NeverReplacesTheSourceOrTheObject) {
    std::string dir = scratch_dir("asm_listing_clash");
    write_text(dir + "/src.asm", "        RETF\n");
    ASSERT_EQ(run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir).status, 0);
    for (const char* name : {"src.asm", "out.obj"}) {
        ToolResult r = run_tool(tool_path("mixor"), {"--listing", name, "src.asm", "out.obj"}, dir, true);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, std::string(name) + ": error: the listing would replace " + name + "; nothing written\n");
        EXPECT_EQ(read_text(dir + "/src.asm"), "        RETF\n");
        EXPECT_EQ(read_file(dir + "/out.obj").size(), 19u);
    }
}
