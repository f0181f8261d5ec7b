// vantor --map: the map of a link, exactly, and a link whose console text
// and image are those of the same link without the option.
#include <gtest/gtest.h>

#include "object_fixture.h"

namespace {

// Three objects, the MAIN one named second: an absolute PROCS value, and
// "helper" and "count" defined again by later objects.
void three_objects(const LinkDir& d) {
    d.object("sub1.obj", ObjectFixture{.kind = 'S',
                                       .procs = {{"helper", 0}, {"reset", 0x80001000}},
                                       .vars = {{"count", 4}},
                                       .code = code_words({0x03E00008, 0x0000ABCD})});
    d.object("main.obj", ObjectFixture{.kind = 'M',
                                       .procs = {{"main", 0}, {"helper", 8}},
                                       .calls = {{"helper", 4}, {"reset", 8}},
                                       .vars = {{"flag", 0x0C}},
                                       .code = code_words({0, 0, 0x03E00008, 0x0000ABCD})});
    d.object("sub2.obj", ObjectFixture{.kind = 'S',
                                       .procs = {{"helper", 0}},
                                       .vars = {{"count", 0}},
                                       .code = code_words({0x03E00008})});
}

}  // namespace

TEST(VantorMap, ThreeObjectsWithAnAbsoluteValueAndShadowedNames) {
    LinkDir with("map_with"), without("map_without");
    three_objects(with);
    three_objects(without);
    ToolResult a = with.run({"--map", "link.map", "sub1.obj", "main.obj", "sub2.obj"});
    ToolResult b = without.run({"sub1.obj", "main.obj", "sub2.obj"});
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
    EXPECT_EQ(read_file(with.path("MAIN.V64")), read_file(without.path("MAIN.V64")));
    EXPECT_EQ(read_text(with.path("link.map")),
              "8020007C 00000010 main.obj\n"
              "8020008C 00000008 sub1.obj\n"
              "80200094 00000004 sub2.obj\n"
              "\n"
              "80001000 A reset sub1.obj\n"
              "8020007C T main main.obj\n"
              "80200084 T helper main.obj\n"
              "80200088 D flag main.obj\n"
              "8020008C t helper sub1.obj\n"
              "80200090 D count sub1.obj\n"
              "80200094 t helper sub2.obj\n"
              "80200094 d count sub2.obj\n");
}

TEST(VantorMap, WrittenOnlyWhenTheLinkSucceeds) {
    LinkDir d("map_failed");
    d.object("main.obj", ObjectFixture{.kind = 'M', .procs = {{"main", 0}}, .calls = {{"missing", 0}},
                                       .code = code_words({0x03E00008})});
    ToolResult r = d.run({"--map", "link.map", "main.obj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_exists(d.path("link.map")));
    EXPECT_FALSE(file_exists(d.path("MAIN.V64")));

    d.object("good.obj", ObjectFixture{.kind = 'M', .procs = {{"main", 0}}, .code = code_words({0x03E00008})});
    ToolResult bad_path = d.run({"--map", "no/such/dir/link.map", "good.obj"});
    EXPECT_EQ(bad_path.status, 1);
    EXPECT_NE(bad_path.errors.find("no/such/dir/link.map: error: cannot create the map file; nothing written\n"), std::string::npos)
        << bad_path.output;

    std::vector<uint8_t> object = read_file(d.path("good.obj"));
    for (const char* name : {"good.obj", "GOOD.V64", "START.V64"}) {
        ToolResult clash = d.run({"--map", name, "good.obj"});
        EXPECT_EQ(clash.status, 1) << name;
        EXPECT_NE(clash.errors.find(std::string(name) + ": error: the map would replace an input or the image"),
                  std::string::npos)
            << clash.output;
    }
    EXPECT_EQ(read_file(d.path("good.obj")), object);
    EXPECT_EQ(read_file(d.path("START.V64")), boot_fixture());
}
