// A link at the tables' capacity must stay linear in its size: the same
// link at an eighth of the records may take at most a few times less. So
// must its problem reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "object_fixture.h"

namespace {

// objects objects with records records per table each; object i calls the
// procedures and reads the variables of object i + 1 (the last one those of
// the first), so every reference resolves.
void write_link(const LinkDir& d, int objects, int records, std::vector<std::string>* args) {
    auto name = [](char kind, int i, int k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%c%d_%d", kind, i, k);
        return std::string(buf);
    };
    auto proc = [&](int i, int k) { return i == 0 && k == 0 ? std::string("main") : name('p', i, k); };
    auto var = [&](int i, int k) { return name('v', i, k); };
    for (int i = 0; i < objects; i++) {
        ObjectFixture obj{.kind = static_cast<uint8_t>(i == 0 ? 'M' : 'S')};
        int next = (i + 1) % objects;
        std::vector<uint32_t> words;
        for (int k = 0; k < records; k++) {
            obj.procs.push_back({proc(i, k), static_cast<uint32_t>(4 * k)});
            // The start stub's call to main is the link's first CALLS record.
            if (!(i == 0 && k == 0)) obj.calls.push_back({proc(next, k), static_cast<uint32_t>(4 * k)});
            obj.vars.push_back({var(i, k), static_cast<uint32_t>(4 * k)});
            obj.seeks.push_back({var(next, k), static_cast<uint32_t>(4 * records + 8 * k)});
            words.push_back(0);
        }
        for (int k = 0; k < records; k++) {
            words.push_back(0x3C041000);
            words.push_back(0x24840000);
        }
        obj.code = code_words(words);
        std::string file = name('o', i, 0) + ".obj";
        d.object(file, obj);
        args->push_back(file);
    }
}

double best_seconds(const LinkDir& d, const std::vector<std::string>& args, ToolResult* last) {
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        auto start = std::chrono::steady_clock::now();
        *last = d.run(args);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

TEST(LinkSpeed, FullTablesLinkInLinearTime) {
    LinkDir small("speed_small"), full("speed_full");
    std::vector<std::string> small_args, full_args;
    write_link(small, 32, 64, &small_args);
    write_link(full, 32, 512, &full_args);
    ToolResult r;
    double small_time = best_seconds(small, small_args, &r);
    ASSERT_EQ(r.status, 0) << r.output;
    double full_time = best_seconds(full, full_args, &r);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("16384 PROCS & 16384 CALLS\n16384 VARS & 16384 SEEKS\n"), std::string::npos) << r.output;

    // The last object's first call reaches main; its first seek reaches o0's v0_0.
    std::vector<uint8_t> rom = read_file(full.path("O0_0.V64"));
    uint32_t per_object = 512 * 12;
    uint32_t last_base = 60 + 31 * per_object;
    EXPECT_EQ(v64_word(rom, 0x1040 + last_base), 0x0C08001Fu);
    uint32_t v = 0x80200040 + 60;
    EXPECT_EQ(v64_word(rom, 0x1040 + last_base + 512 * 4), 0x3C040000u | (v >> 16));
    EXPECT_EQ(v64_word(rom, 0x1040 + last_base + 512 * 4 + 4), 0x24840000u | (v & 0xFFFF));

    // Eight times the records: a linear link takes at most eight times as
    // long (less, as start-up and the image file cost the same); a search
    // through the tables for every reference would take about 64 times.
    std::printf("small link %.4f s, full link %.4f s, ratio %.2f\n", small_time, full_time, full_time / small_time);
    EXPECT_LT(full_time, 12 * small_time);
}

// Every call of one object unresolved: each problem line names the procedure
// before the call, which must not cost a walk through all of the object's
// procedures per line.
void write_unresolved(const LinkDir& d, int records) {
    ObjectFixture obj{.kind = 'M'};
    for (int k = 0; k < records; k++) {
        obj.procs.push_back({k == 0 ? std::string("main") : std::string(1, 'p').append(std::to_string(k)),
                             static_cast<uint32_t>(4 * k)});
        obj.calls.push_back({std::string(1, 'q').append(std::to_string(k)), static_cast<uint32_t>(4 * k + 2)});
    }
    obj.code.assign(4 * records, 0);
    d.object("m.obj", obj);
}

TEST(LinkSpeed, ProblemReportsStayLinear) {
    LinkDir small("speed_problems_small"), full("speed_problems_full");
    write_unresolved(small, 1024);
    write_unresolved(full, 8192);
    ToolResult r;
    double small_time = best_seconds(small, {"m.obj"}, &r);
    ASSERT_EQ(r.status, 1);
    double full_time = best_seconds(full, {"m.obj"}, &r);
    ASSERT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("\n8192 error(s)\n"), std::string::npos);
    EXPECT_EQ(r.errors.rfind("m.obj: error: can't find PROC 'q0', called in procedure 'main'\n", 0), 0u);
    EXPECT_NE(r.errors.find("m.obj: error: can't find PROC 'q8191', called in procedure 'p8191'\n"), std::string::npos);
    // A walk through the procedures for every line would take about 64 times.
    std::printf("small %.4f s, full %.4f s, ratio %.2f\n", small_time, full_time, full_time / small_time);
    EXPECT_LT(full_time, 20 * small_time);
}

}  // namespace
