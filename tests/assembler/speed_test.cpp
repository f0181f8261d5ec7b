// A source of the largest size, full of equates, labels and branches,
// assembles in time linear in its size: compared with a source one sixteenth
// as large, within this one test run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "asm_run.h"
#include "tool_run.h"

namespace {

// scale 16 gives thousands of each: 4000 equates, 8000 labels, 16000 branches.
std::string make_source(int scale, size_t size) {
    int equates = 250 * scale, labels = 500 * scale, vars = 6 * scale;
    std::string s;
    char line[256];
    for (int i = 0; i < equates; i++) {
        std::snprintf(line, sizeof line, "R%d EQU %d\r\n", i, i % 32);
        s += line;
    }
    for (int i = 0; i < vars; i++) {
        std::snprintf(line, sizeof line, "DW V%d\r\n", i);
        s += line;
    }
    for (int i = 0; i < labels; i++) {
        std::snprintf(line, sizeof line,
                      "L%d: ADDU R%d,R%d,5\r\n BEQ R%d,0,L%d\r\n BNE 1,2,L%d\r\n MOVE 4,V%d\r\n CALL proc%d\r\n",
                      i, i % equates, (i + 7) % equates, i % equates, i, i + 1 < labels ? i + 1 : i, i % vars,
                      i % 100);
        s += line;
    }
    const std::string filler = " ADDIU 4,4,0x10 ; filler\r\n";
    while (s.size() + filler.size() + 2 <= size) s += filler;
    s += std::string(size - s.size() - 2, ';');
    s += "\r\n";
    return s;
}

double seconds(const std::string& dir) {
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
        auto t0 = std::chrono::steady_clock::now();
        ToolResult r = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dir, true);
        auto t1 = std::chrono::steady_clock::now();
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

}  // namespace

TEST(AssemblerSpeed, LargestSourceScalesLinearly) {
    std::string big_dir = scratch_dir("asm_speed_big"), small_dir = scratch_dir("asm_speed_small");
    std::string big = make_source(16, 1048575);
    ASSERT_EQ(big.size(), 1048575u);
    write_text(big_dir + "/src.asm", big);
    write_text(small_dir + "/src.asm", make_source(1, 1048575 / 16));

    double t_small = seconds(small_dir);
    double t_big = seconds(big_dir);
    // Sixteen times the input; a look-up that scans its table would make
    // this about 256 times slower.
    EXPECT_LT(t_big, 48 * t_small) << "big " << t_big << " s, small " << t_small << " s";

    ObjView v = parse_obj(read_file(big_dir + "/out.obj"));
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.vars.size(), 96u);
    EXPECT_EQ(v.seeks.size(), 8000u);
    EXPECT_EQ(v.calls.size(), 8000u);
    // The first label's ADDU is at 96 * 4 and its BEQ branches back to it.
    EXPECT_EQ(word_at(v.code, 96 * 4 + 4), 0x1000FFFEu);
}

TEST(AssemblerSpeed, DeepEquateChainsAndLoopsCostLikeFlatOnes) {
    // 4096 equates, each used over and over: one flat level, one chain
    // through all of them, and the same chain closed into a loop (an error).
    auto make = [](int kind) {  // 0 flat, 1 deep, 2 loop
        std::string s;
        char line[64];
        for (int i = 0; i < 4096; i++) {
            if (kind == 0 || (kind == 1 && i == 4095))
                std::snprintf(line, sizeof line, "E%d EQU 5\r\n", i);
            else
                std::snprintf(line, sizeof line, "E%d EQU E%d\r\n", i, (i + 1) % 4096);
            s += line;
        }
        while (s.size() < 1000000) s += " ADDIU E0,E0,E0\r\n";
        return s;
    };
    // Each run takes a few milliseconds, as long as one slice of a busy
    // machine's scheduler: the three kinds take turns, round after round,
    // so a burst of load meets them all, and each keeps its best time.
    const char* kinds[] = {"flat", "deep", "loop"};
    std::string dirs[3];
    for (int k = 0; k < 3; k++) {
        dirs[k] = scratch_dir(std::string("asm_speed_equ_") + kinds[k]);
        write_text(dirs[k] + "/src.asm", make(k));
    }
    double t[3] = {1e9, 1e9, 1e9};
    for (int round = 0; round < 9; round++)
        for (int k = 0; k < 3; k++) {
            auto t0 = std::chrono::steady_clock::now();
            ToolResult r = run_tool(tool_path("mixor"), {"src.asm", "out.obj"}, dirs[k], true);
            auto t1 = std::chrono::steady_clock::now();
            ASSERT_EQ(r.status, k == 2 ? 1 : 0) << kinds[k] << "\n" << r.output.substr(0, 2000);
            t[k] = std::min(t[k], std::chrono::duration<double>(t1 - t0).count());
        }
    EXPECT_EQ(word_at(parse_obj(read_file(dirs[1] + "/out.obj")).code, 0), 0x24A50005u);
    // Walking a chain on every use would make these hundreds of times slower.
    EXPECT_LT(t[1], 4 * t[0]) << "deep " << t[1] << " s, flat " << t[0] << " s";
    EXPECT_LT(t[2], 4 * t[0]) << "loop " << t[2] << " s, flat " << t[0] << " s";
}
