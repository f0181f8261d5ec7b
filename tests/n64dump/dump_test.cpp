// n64dump as a user runs it: the report of an object and of an image, bad
// input, and the --asm output assembled back by mixor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "asm_run.h"
#include "asm_state.h"
#include "object_fixture.h"
#include "tool_run.h"

namespace {

ToolResult dump(const std::string& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("n64dump"), args, dir);
}

// FILE -> n64dump --asm -> mixor; the object mixor wrote.
ObjView round_trip(const std::string& test, const std::string& path, std::string* source = nullptr) {
    ToolResult d = dump("", {"--asm", path});
    EXPECT_EQ(d.status, 0) << d.output;
    if (source) *source = d.output;
    AsmRun r = assemble("n64dump_" + test, d.output);
    EXPECT_EQ(r.status, 0) << r.output << "\n--- source ---\n" << d.output;
    return parse_obj(r.obj);
}

std::vector<ObjRecord> sorted(std::vector<ObjRecord> v) {
    std::sort(v.begin(), v.end(), [](const ObjRecord& a, const ObjRecord& b) {
        return a.value != b.value ? a.value < b.value : a.name < b.name;
    });
    return v;
}

std::vector<ObjRecord> records(const std::vector<NamedValue>& v) {
    std::vector<ObjRecord> out;
    for (const NamedValue& r : v) out.push_back({r.name, r.value});
    return sorted(out);
}

// A random word of one table entry's class, built by the assembler's own
// encoding rules; branch targets fall inside a stream of `words` words.
uint32_t random_word(const InstructionEntry& e, std::mt19937& rng, uint32_t pos, uint32_t words) {
    auto r5 = [&] { return static_cast<uint32_t>(rng() % 32); };
    uint32_t imm = rng() & 0xFFFF;
    uint32_t w = instruction_word(e.cls, e.value, r5(), e.cls == 3 ? imm : r5(), e.cls == 1 ? imm : r5());
    if (e.cls == 4) w = instruction_word(e.cls, e.value, r5(), imm, 0);
    if (e.cls == 13) w = instruction_word(e.cls, e.value, rng() << 2, 0, 0);
    if (e.cls == 2 || e.cls == 5 || e.cls == 6) {
        uint32_t target = (rng() % (words + 1)) * 4;
        w |= static_cast<uint16_t>((static_cast<int32_t>(target) - static_cast<int32_t>(pos + 4)) / 4);
    }
    return w;
}

}  // namespace

TEST(N64Dump, RandomStreamsOfEveryClassAssembleBackToTheSameWords) {
    assembler.instruction_count = 0;
    build_instruction_table();
    std::vector<const InstructionEntry*> entries;
    for (int i = 0; i < assembler.instruction_count; i++)
        if (assembler.instruction_table[i].cls <= 14) entries.push_back(&assembler.instruction_table[i]);

    std::mt19937 rng(12);
    for (int round = 0; round < 3; round++) {
        const uint32_t words = 1500;
        std::vector<uint32_t> code;
        for (uint32_t i = 0; i < words; i++) {
            uint32_t kind = rng() % 10;
            if (kind == 0) code.push_back(static_cast<uint32_t>(rng()));  // mostly no instruction: data
            else code.push_back(random_word(*entries[rng() % entries.size()], rng, 4 * i, words));
        }
        // The linker's names on top: a call placeholder, a MOVE, a MOVEA.
        code[10] = 0x0C000001;
        code[20] = 0x3C0115E9, code[21] = 0x8C2400FF;
        code[30] = 0x3C0815E9, code[31] = 0x250800FF;
        ObjectFixture obj;
        obj.kind = round == 0 ? 'M' : 'S';
        obj.procs = {{"start", 0}, {"middle", 400}, {"outside", 0x80001000}, {"late", 0x20000}};
        // Names mixor could not read back as the same name are left out.
        const std::vector<NamedValue> unreadable = {{"two\nwords", 8}, {"dw", 12}, {"label:", 16}};
        obj.calls = {{"helper", 40}};
        obj.vars = {{"table", 44}, {"port", 0xA4400000}};
        obj.seeks = {{"counter", 80}, {"table", 120}};
        obj.code = code_words(code);

        std::string dir = scratch_dir("n64dump/random" + std::to_string(round));
        std::vector<NamedValue> readable = obj.procs;
        obj.procs.insert(obj.procs.end(), unreadable.begin(), unreadable.end());
        write_object(dir + "/in.obj", obj);
        std::string source;
        ObjView v = round_trip("random" + std::to_string(round), dir + "/in.obj", &source);
        ASSERT_TRUE(v.ok);
        EXPECT_EQ(v.kind, obj.kind);
        EXPECT_EQ(v.code, obj.code);
        EXPECT_EQ(sorted(v.procs), records(readable));
        EXPECT_EQ(sorted(v.calls), records(obj.calls));
        EXPECT_EQ(sorted(v.vars), records(obj.vars));
        EXPECT_EQ(sorted(v.seeks), records(obj.seeks));
        EXPECT_NE(source.find("\n        MOVE 4,counter\n"), std::string::npos);
        EXPECT_NE(source.find("\n        MOVEA 8,table\n"), std::string::npos);
        EXPECT_NE(source.find("\n        CALL helper\n"), std::string::npos);
        EXPECT_NE(source.find("\n; PROCS two\\x0Awords at 0x00000008 left out"), std::string::npos);
        EXPECT_NE(dump(dir, {"in.obj"}).output.find("\n    00000008 two\\x0Awords\n"), std::string::npos);
    }
}

TEST(N64Dump, SampleObjectsAssembleBackToTheSameCode) {
    std::vector<std::string> paths;
    for (const char* dir : {EXAMPLE_DIR, RUNTIME_DIR}) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".obj") paths.push_back(e.path().string());
    }
    if (paths.empty()) GTEST_SKIP() << "sample objects not built";
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        ObjView original = parse_obj(read_file(path));
        ASSERT_TRUE(original.ok) << path;
        ObjView v = round_trip("sample_" + std::filesystem::path(path).filename().string(), path);
        ASSERT_TRUE(v.ok) << path;
        EXPECT_EQ(v.code, original.code) << path;
        EXPECT_EQ(v.kind, original.kind) << path;
        EXPECT_EQ(sorted(v.procs), sorted(original.procs)) << path;
    }
}

TEST(N64Dump, ObjectReport) {
    ObjectFixture obj;
    obj.kind = 'M';
    obj.procs = {{"main", 0}, {"reset", 0x80001000}};
    obj.calls = {{"helper", 8}};
    obj.vars = {{"count", 0x18}};
    obj.seeks = {{"count", 0xC}};
    obj.fixups = {{0x20, 0x1C}};
    obj.code = code_words(std::vector<uint32_t>{0x27BDFFFC, 0x10850003, 0x0C000001, 0x3C0115E9, 0x8C2400FF, 0x03E00008, 0x0000ABCD,
                           0x4142FFFF, 0x3C080000, 0x25080000});
    obj.code.resize(obj.code.size() + 2, 0x41);
    std::string dir = scratch_dir("n64dump/report");
    write_object(dir + "/t.obj", obj);
    ToolResult r = dump(dir, {"t.obj"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "t.obj: object file, MAIN\n"
              "PROCS 2\n"
              "    00000000 main\n"
              "    80001000 reset\n"
              "CALLS 1\n"
              "    00000008 helper\n"
              "VARS 1\n"
              "    00000018 count\n"
              "SEEKS 1\n"
              "    0000000C count\n"
              "FIXUPS 1\n"
              "    00000020 0000001C\n"
              "code 42 bytes\n"
              "\n"
              "                    PROC main\n"
              "00000000  27BDFFFC  ADDIU 29,29,0xFFFC\n"
              "00000004  10850003  BEQ 4,5,L_00000014\n"
              "00000008  0C000001  CALL helper\n"
              "0000000C  3C0115E9  MOVE 4,count\n"
              "00000010  8C2400FF\n"
              "                    L_00000014:\n"
              "00000014  03E00008  JR 31\n"
              "                    .TAG \"count\"\n"
              "00000018  0000ABCD  ; data 0x0000ABCD '....'\n"
              "0000001C  4142FFFF  ; data 0x4142FFFF 'AB..'\n"
              "00000020  3C080000  LUI 8,0x0  ; FIXUPS pair to 0x0000001C\n"
              "00000024  25080000  ADDIU 8,8,0x0\n"
              "00000028  4141      ; data, last 2 byte(s) 'AA'\n");
}

TEST(N64Dump, ImageInEveryByteOrderGivesTheSameReportAndAssemblesBack) {
    std::string path = std::string(EXAMPLE_DIR) + "/BARS.V64";
    if (!file_exists(path)) GTEST_SKIP() << "sample image not built";
    std::vector<uint8_t> v64 = read_file(path);
    std::vector<uint8_t> z64(v64.size()), n64(v64.size());
    for (size_t i = 0; i < v64.size(); i++) z64[i] = v64[i ^ 1];
    for (size_t i = 0; i < v64.size(); i++) n64[i] = z64[(i & ~size_t{3}) + 3 - (i & 3)];
    std::string dir = scratch_dir("n64dump/orders");
    write_file(dir + "/bars.v64", v64);
    write_file(dir + "/bars.z64", z64);
    write_file(dir + "/bars.n64", n64);

    ToolResult a = dump(dir, {"bars.v64"}), b = dump(dir, {"bars.z64"}), c = dump(dir, {"bars.n64"});
    ASSERT_EQ(a.status, 0) << a.output;
    auto body = [](const std::string& s) { return s.substr(s.find('\n')); };
    EXPECT_EQ(a.output.substr(0, a.output.find('\n')), "bars.v64: cartridge image, V64 byte order, 1310720 bytes");
    EXPECT_EQ(b.output.substr(0, b.output.find('\n')), "bars.z64: cartridge image, Z64 byte order, 1310720 bytes");
    EXPECT_EQ(body(a.output), body(b.output));
    EXPECT_EQ(body(a.output), body(c.output));
    EXPECT_NE(a.output.find("\n    boot address  80200000\n"), std::string::npos) << a.output.substr(0, 600);
    EXPECT_NE(a.output.find("\n    name          \"OPEN BOOT           \"\n"), std::string::npos);
    // The entry jal at 0x1000 and the stub's jal main, at run addresses.
    EXPECT_NE(a.output.find("\n80200000  0C080010  JAL 0x80200040\n"), std::string::npos);
    EXPECT_NE(a.output.find("\n80200068  0C08001F  JAL 0x8020007C\n"), std::string::npos);

    // The code from 0x1000 comes back word for word, up to the 0xFF fill.
    ObjView v = round_trip("image", dir + "/bars.z64");
    ASSERT_TRUE(v.ok);
    ASSERT_GT(v.code.size(), 0x40u);
    std::vector<uint8_t> code(z64.begin() + 0x1000, z64.begin() + 0x1000 + static_cast<long>(v.code.size()));
    EXPECT_EQ(v.code, code);
    EXPECT_EQ(z64[0x1000 + v.code.size()], 0xFF);
}

// The header's checksums are marked where they are not the image's, with
// the values sumtik wrote into the sample before they were broken.
TEST(N64Dump, WrongChecksumsAreMarkedWithTheRightOnes) {
    std::string path = std::string(EXAMPLE_DIR) + "/BARS.V64";
    if (!file_exists(path)) GTEST_SKIP() << "sample image not built";
    std::vector<uint8_t> v64 = read_file(path);
    std::vector<uint8_t> z64(v64.size());
    for (size_t i = 0; i < v64.size(); i++) z64[i] = v64[i ^ 1];
    char right[2][12];
    snprintf(right[0], sizeof right[0], "%08X", word_at(z64, 0x10));
    snprintf(right[1], sizeof right[1], "%08X", word_at(z64, 0x14));
    std::string dir = scratch_dir("n64dump/checksums");
    ToolResult good = dump("", {path});
    EXPECT_NE(good.output.find(std::string("\n    checksum 1    ") + right[0] + "\n    checksum 2    " + right[1] +
                               "\n"),
              std::string::npos)
        << good.output.substr(0, 400);
    std::vector<uint8_t> broken = v64;
    std::fill(broken.begin() + 0x10, broken.begin() + 0x14, 0);  // checksum 1 only
    write_file(dir + "/broken.v64", broken);
    ToolResult r = dump(dir, {"broken.v64"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(std::string("\n    checksum 1    00000000 (wrong: sumtik writes ") + right[0] +
                            ")\n    checksum 2    " + right[1] + "\n"),
              std::string::npos)
        << r.output.substr(0, 400);
}

TEST(N64Dump, ChecksumsAgreeWithSumtikWhateverTheImageEndsIn) {
    // An image that ends inside a 16-bit unit: sumtik counts its last byte,
    // and n64dump, which leaves the byte out of the dump, counts it too.
    std::string dir = scratch_dir("n64dump/checksums_odd");
    std::mt19937 random(5);
    for (size_t size : {size_t{0x2389}, size_t{0x2388}}) {
        std::vector<uint8_t> image(size);
        for (uint8_t& b : image) b = static_cast<uint8_t>(random());
        const uint8_t v64[4] = {0x37, 0x80, 0x40, 0x12};
        std::copy(v64, v64 + 4, image.begin());
        write_file(dir + "/odd.v64", image);
        ASSERT_EQ(run_tool(tool_path("sumtik"), {"-q", "odd.v64"}, dir).status, 0);
        ToolResult r = dump(dir, {"odd.v64"});
        EXPECT_EQ(r.status, 0) << size;
        EXPECT_EQ(r.output.find("(wrong"), std::string::npos) << size << "\n" << r.output.substr(0, 400);
    }
}

TEST(N64Dump, BadInputGivesOneErrorLine) {
    std::vector<uint8_t> short_image = hex_bytes("37 80 40 12");
    short_image.resize(0x800);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty.obj", {}, "empty file: neither an object file nor a cartridge image"},
        {"notes.txt", {'h', 'e', 'l', 'l', 'o'}, "neither an object file nor a cartridge image (it begins with 68 65 6C 6C)"},
        {"x.obj", {'x'}, "neither an object file nor a cartridge image (it begins with 78)"},
        {"procs.obj", hex_bytes("53 00 01 61 62"), "object file ends inside PROCS record 0 of 1"},
        {"fixups.obj", hex_bytes("4D 00 00 00 00 00 00 00 00 00 01 00 00"), "object file ends inside FIXUPS entry 0 of 1"},
        {"length.obj", hex_bytes("53 00 00 00 00 00 00 00 00 00 00 00 00"), "object file ends before its code length"},
        {"code.obj", hex_bytes("53 00 00 00 00 00 00 00 00 00 00 00 00 00 08 03 E0 00 08"),
         "object file ends inside its code: 4 of 8 bytes present"},
        {"short.v64", short_image, "cartridge image of 2048 bytes ends before its code at 0x1000"},
    };
    std::string dir = scratch_dir("n64dump/bad");
    for (const Case& c : cases) {
        write_file(dir + "/" + c.file, c.bytes);
        for (bool as_source : {false, true}) {
            std::vector<std::string> args = {c.file};
            if (as_source) args.insert(args.begin(), "--asm");
            ToolResult r = dump(dir, args);
            EXPECT_EQ(r.status, 1) << c.file;
            EXPECT_EQ(r.output, std::string(c.file) + ": error: " + c.message + "\n");
        }
    }
    ToolResult missing = dump(dir, {"missing.obj"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "missing.obj: error: cannot open the file: No such file or directory\n");
    std::filesystem::create_directory(dir + "/folder.obj");
    ToolResult folder = dump(dir, {"folder.obj"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.output, "folder.obj: error: cannot read the file: Is a directory\n");
    ToolResult usage = dump(dir, {"a.obj", "b.obj"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.output, "Usage: n64dump [--asm] FILE\n");
}
