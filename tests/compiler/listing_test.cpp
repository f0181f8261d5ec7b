// karvel --listing: the listing of a small program, exactly, with the
// console text and the object those of the same run without the option.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

const char* const SOURCE =
    "u32 count;\n"
    "u8 name[3];\n"
    "\n"
    "// one procedure\n"
    "void main() {\n"
    "    count = 2;\n"
    "again:\n"
    "    if (count) {\n"
    "        count -= 1;\n"
    "    }\n"
    "    show(\"hi\");\n"
    "}\n";

// The 3 bytes of name take the zero byte in front of the next word; the
// string literal's bytes follow the procedure's last word.
const char* const LISTING =
    "Listing of t.c: line, code position (object-relative: 0 is the object's first code byte), words\n"
    "    1  00000000  00000000                             u32 count;\n"
    "    2  00000004  00000000                             u8 name[3];\n"
    "    3\n"
    "    4                                                 // one procedure\n"
    "    5  00000008  27BDFFD8 AFBF0024 AFB00020           void main() {\n"
    "    6  00000014  00004020 3C0A0000 254A0002 000A4820      count = 2;\n"
    "       00000024  01094020 3C0115E9 AC2800FF\n"
    "    7                                                 again:\n"
    "    8  00000030  00004020 3C0115E9 8C2A00FF 000A4820      if (count) {\n"
    "       00000040  01094020 1008000B 00000000\n"
    "    9  0000004C  00004020 3C0A0000 254A0001 000A4820          count -= 1;\n"
    "       0000005C  01094020 3C0115E9 8C2A00FF 01484022\n"
    "       0000006C  3C0115E9 AC2800FF\n"
    "   10                                                     }\n"
    "   11  00000074  00002020 3C0A15E9 254A00FF 000A4820      show(\"hi\");\n"
    "       00000084  00892020 00000000 00000000\n"
    "   12  00000090  8FBF0024 8FB00020 27BD0028 03E00008  }\n"
    "       000000A0  00000000 68690000\n";

}  // namespace

TEST(CompilerListing, EveryLineWithItsPositionAndWords) {
    for (bool dos : {false, true}) {
        std::string dir = scratch_dir(dos ? "cc_listing_crlf" : "cc_listing_lf");
        write_text(dir + "/t.c", dos ? crlf(SOURCE) : SOURCE);
        ToolResult with = run_tool(tool_path("karvel"), {"--listing", "t.lst", "t.c", "t.obj"}, dir);
        ASSERT_EQ(with.status, 0) << with.output;
        std::vector<uint8_t> object = read_file(dir + "/t.obj");
        ToolResult without = run_tool(tool_path("karvel"), {"t.c", "t.obj"}, dir);
        EXPECT_EQ(with.output, without.output);
        EXPECT_EQ(read_file(dir + "/t.obj"), object);
        EXPECT_EQ(read_text(dir + "/t.lst"), LISTING) << (dos ? "CR LF" : "LF");
    }
}

TEST(CompilerListing, NotWrittenWhenTheObjectIsNot) {
    std::string dir = scratch_dir("cc_listing_failed");
    write_text(dir + "/t.c", "void main() {\n    missing = 1;\n}\n");
    ToolResult r = run_tool(tool_path("karvel"), {"--listing", "t.lst", "t.c", "t.obj"}, dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(file_exists(dir + "/t.lst"));
}
