// The compiler's stages driven in this process: a run leaves nothing behind
// that changes the next one.
#include <gtest/gtest.h>

#include "compile_helpers.h"
#include "karvel.h"

namespace {

TEST(CompilerInProcess, RunsAreIndependentAndFreeTheirStores) {
    std::string d = scratch_dir("in_process");
    const std::string first = d + "/FIRST.C", second = d + "/SECOND.C";
    write_text(first, "u32 a;\nvoid main() {\nl:\n a = \"s\";\n goto l;\n f(a);\n}\n");
    write_text(second, "void helper() {\n x = 1;\n}\n");
    auto run = [&](const std::string& src, const std::string& obj) {
        std::string program = "karvel";
        char* argv[] = {program.data(), const_cast<char*>(src.c_str()), const_cast<char*>(obj.c_str()), nullptr};
        testing::internal::CaptureStdout();
        int status = karvel_main(3, argv);
        std::string out = testing::internal::GetCapturedStdout();
        return std::make_pair(status, out);
    };
    auto a = run(first, d + "/A.OBJ");
    auto b = run(second, d + "/B.OBJ");  // an error: nothing written
    auto c = run(first, d + "/C.OBJ");
    EXPECT_EQ(a.first, 0) << a.second;
    EXPECT_EQ(b.first, 1) << b.second;
    auto summary = [](const std::string& out) {
        size_t from = out.find("Processed");
        return out.substr(from, out.find("Writing") - from);
    };
    EXPECT_EQ(summary(a.second), summary(c.second));
    EXPECT_NE(summary(a.second).find("1 Labels & 1 gotos"), std::string::npos);
    EXPECT_EQ(read_file(d + "/A.OBJ"), read_file(d + "/C.OBJ"));
    EXPECT_FALSE(file_exists(d + "/B.OBJ"));
    EXPECT_EQ(ems_live_allocations(), 0u);
}

}  // namespace
