// vantor --elf against GNU binutils for MIPS: the header, the one loadable
// section holding exactly the image's bytes at their run addresses, the
// symbols with their sizes, and the refusal of an ELF file that would
// replace one of the link's inputs or outputs.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "debug_build.h"

namespace {

struct ElfSymbol {
    uint32_t value, size;
    std::string type, bind, section;
};

// readelf -s output by name.
std::map<std::string, ElfSymbol> read_symbols(const std::string& readelf, const std::string& elf) {
    ToolResult r = run_tool(readelf, {"-sW", elf});
    std::map<std::string, ElfSymbol> symbols;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        if (!(fields >> num >> value >> size >> type >> bind >> vis >> ndx >> name) || num.back() != ':' ||
            !std::isdigit(static_cast<unsigned char>(num[0])))
            continue;
        symbols[name] = ElfSymbol{static_cast<uint32_t>(std::stoul(value, nullptr, 16)),
                                  static_cast<uint32_t>(std::stoul(size, nullptr, 0)), type, bind, ndx};
    }
    return symbols;
}

// The map's "ADDRESS KIND NAME OBJECT" lines by name.
std::map<std::string, uint32_t> map_addresses(const std::string& map) {
    std::map<std::string, uint32_t> addresses;
    std::istringstream in(map);
    std::string address, kind, name, object;
    while (in >> address >> kind) {
        if (kind.size() != 1) {  // an object line: base, size, file
            in >> object;
            continue;
        }
        in >> name >> object;
        addresses[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    }
    return addresses;
}

bool have_binutils(std::string* readelf, std::string* objcopy, std::string* objdump) {
    *readelf = find_on_path("mips-linux-gnu-readelf");
    *objcopy = find_on_path("mips-linux-gnu-objcopy");
    *objdump = find_on_path("mips-linux-gnu-objdump");
    return !readelf->empty() && !objcopy->empty() && !objdump->empty();
}

}  // namespace

#if VANTOR_HAS_LIBELF

TEST(VantorElf, HeaderSectionBytesAndSymbolsAgreeWithBinutils) {
    std::string readelf, objcopy, objdump;
    if (!have_binutils(&readelf, &objcopy, &objdump)) GTEST_SKIP() << "binutils-mips-linux-gnu not installed";
    DebugBuild b = build_debug_program("elf_binutils", false);
    ASSERT_TRUE(b.ok) << b.log;
    std::string elf = b.path("GAME.ELF");

    std::string header = run_tool(readelf, {"-hW", elf}).output;
    for (const char* field : {"ELF32", "big endian", "EXEC (Executable file)", "MIPS R3000",
                              "Entry point address:               0x80200040", "o32, mips3"})
        EXPECT_NE(header.find(field), std::string::npos) << field << " missing from\n" << header;

    // The code and data: exactly the image's bytes behind the header, as
    // far as the map's last object reaches.
    std::string map = read_text(b.path("GAME.map"));
    uint32_t end = 0;
    {
        std::istringstream in(map);
        std::string base, size, file;
        while (in >> base >> size >> file && size.size() == 8)
            end = static_cast<uint32_t>(std::stoul(base, nullptr, 16) + std::stoul(size, nullptr, 16));
    }
    ASSERT_GT(end, 0x80200040u);
    ToolResult copied = run_tool(objcopy, {"-O", "binary", "-j", ".text", elf, b.path("text.bin")});
    ASSERT_EQ(copied.status, 0) << copied.output;
    std::vector<uint8_t> cart = cartridge_bytes(read_file(b.path("GAME.V64")));
    std::vector<uint8_t> image(cart.begin() + 0x1040, cart.begin() + 0x1040 + (end - 0x80200040));
    EXPECT_EQ(read_file(b.path("text.bin")), image);
    std::string sections = run_tool(readelf, {"-SW", elf}).output;
    char text_line[96];
    std::snprintf(text_line, sizeof text_line, "PROGBITS        80200040 000054 %06x 00 WAX", end - 0x80200040);
    EXPECT_NE(sections.find(text_line), std::string::npos) << sections;
    EXPECT_NE(run_tool(readelf, {"-lW", elf}).output.find("LOAD           0x000054 0x80200040 0x80200040"),
              std::string::npos);

    // Every name of the map is a symbol at its address; procedures reach to
    // the next procedure or variable, or their object's end (add_bonus: its
    // object's seven words, each MOVE two of them).
    std::map<std::string, ElfSymbol> symbols = read_symbols(readelf, elf);
    std::map<std::string, uint32_t> addresses = map_addresses(map);
    for (const auto& [name, address] : addresses) {
        ASSERT_TRUE(symbols.count(name)) << name;
        EXPECT_EQ(symbols[name].value, address) << name;
    }
    struct Expected {
        const char* name;
        const char* type;
        uint32_t size;
    };
    for (const Expected& e : {Expected{"bump", "FUNC", addresses["main"] - addresses["bump"]},
                              Expected{"add_bonus", "FUNC", 28}, Expected{"score", "OBJECT", 4},
                              Expected{"_start", "FUNC", 60}, Expected{"frame_buffer", "OBJECT", 4}}) {
        EXPECT_EQ(symbols[e.name].type, e.type) << e.name;
        EXPECT_EQ(symbols[e.name].size, e.size) << e.name;
    }
    EXPECT_EQ(symbols["frame_buffer"].section, "ABS");
    EXPECT_EQ(symbols["main"].bind, "GLOBAL");

    // n64dump leaves the ELF file to binutils, saying so.
    ToolResult dumped = run_tool(tool_path("n64dump"), {elf}, "", true);
    EXPECT_EQ(dumped.status, 1);
    EXPECT_NE(dumped.errors.find(": error: an ELF file (vantor --elf): n64dump reads object files and cartridge images"),
              std::string::npos)
        << dumped.errors;

    // objdump reads the calls through the symbols.
    std::string code = run_tool(objdump, {"-d", elf}).output;
    EXPECT_NE(code.find("<add_bonus>:\n"), std::string::npos);
    EXPECT_NE(code.find("jal\t" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", addresses["add_bonus"]);
        return std::string(hex);
    }() + " <add_bonus>"), std::string::npos) << code;
}

TEST(VantorElf, ConsoleAndImageUnchangedAndOutputsThatNameAnInputRefused) {
    DebugBuild b = build_debug_program("elf_refused", false);
    ASSERT_TRUE(b.ok) << b.log;
    std::vector<std::string> objects = {"GAME.OBJ", "BONUS.OBJ"};
    for (const std::string& o : runtime_objects()) objects.push_back(o);
    auto link = [&](std::vector<std::string> options) {
        options.insert(options.end(), objects.begin(), objects.end());
        return run_tool(tool_path("vantor"), options, b.dir, true);
    };
    std::vector<uint8_t> image = read_file(b.path("GAME.V64"));
    ToolResult plain = link({});
    std::vector<uint8_t> plain_image = read_file(b.path("GAME.V64"));
    ToolResult with = link({"--elf", "OTHER.ELF"});
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.output, plain.output);
    EXPECT_EQ(read_file(b.path("GAME.V64")), plain_image);
    EXPECT_TRUE(file_exists(b.path("OTHER.ELF")));

    std::vector<uint8_t> object = read_file(b.path("GAME.OBJ"));
    write_text(b.path("GAME.map"), "map\n");
    for (const char* name : {"GAME.OBJ", "BONUS.OBJ", "GAME.V64", "GAME.map"}) {
        ToolResult clash = link({"--map", "GAME.map", "--elf", name});
        EXPECT_EQ(clash.status, 1) << name;
        EXPECT_NE(clash.errors.find(std::string(name) +
                                    ": error: the ELF file would replace an input or the image; nothing written\n"),
                  std::string::npos)
            << name << ": " << clash.errors;
    }
    EXPECT_EQ(read_file(b.path("GAME.OBJ")), object);

    ToolResult nowhere = link({"--elf", "no/such/dir/GAME.ELF"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.errors.find("no/such/dir/GAME.ELF: error: cannot create the ELF file; nothing written\n"), std::string::npos)
        << nowhere.errors;

    // A link with errors writes no ELF file.
    ToolResult failed = run_tool(tool_path("vantor"), {"--elf", "FAILED.ELF", "GAME.OBJ"}, b.dir, true);
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(file_exists(b.path("FAILED.ELF")));
}

#else

TEST(VantorElf, RefusedWithoutLibelf) {
    DebugBuild b = build_debug_program("elf_without_libelf", false);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.log.find("built without libelf"), std::string::npos) << b.log;
}

#endif

#if VANTOR_HAS_LIBELF

namespace {

struct LineEntry {
    uint32_t line, address;
    bool operator==(const LineEntry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LineEntry& e) { return os << e.line << "@" << std::hex << e.address; }

// The lines of a listing that show a code position, at run address base + position.
std::vector<LineEntry> listing_lines(const std::string& listing, uint32_t base) {
    std::vector<LineEntry> entries;
    std::istringstream in(listing);
    std::string text;
    std::getline(in, text);  // the heading
    while (std::getline(in, text)) {
        // "%5u  %08X  words": a row of its own line, not a further row of words.
        unsigned line, pos;
        if (text.size() > 16 && std::isdigit(static_cast<unsigned char>(text[4])) && text.compare(5, 2, "  ") == 0 &&
            std::sscanf(text.c_str(), "%u %8X", &line, &pos) == 2)
            entries.push_back(LineEntry{line, base + pos});
    }
    return entries;
}

// readelf's decoded line table rows of one source file.
std::vector<LineEntry> elf_lines(const std::string& readelf, const std::string& elf, const std::string& source) {
    std::vector<LineEntry> entries;
    std::istringstream in(run_tool(readelf, {"--debug-dump=decodedline", "-W", elf}).output);
    std::string name, line, address;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        if (!(fields >> name >> line >> address) || name != source || line == "-") continue;
        entries.push_back(LineEntry{static_cast<uint32_t>(std::stoul(line)),
                                    static_cast<uint32_t>(std::stoul(address, nullptr, 16))});
    }
    return entries;
}

}  // namespace

// The ELF's line tables, as readelf decodes them, hold exactly the lines the
// listings show with code, at the map's addresses; the objects are the same
// with -g as without.
TEST(VantorElf, LineTablesEqualTheListings) {
    std::string readelf, objcopy, objdump;
    if (!have_binutils(&readelf, &objcopy, &objdump)) GTEST_SKIP() << "binutils-mips-linux-gnu not installed";
    DebugBuild b = build_debug_program("elf_lines", true);
    ASSERT_TRUE(b.ok) << b.log;
    std::map<std::string, uint32_t> bases;
    {
        std::istringstream in(read_text(b.path("GAME.map")));
        std::string base, size, file;
        while (in >> base >> size >> file && size.size() == 8) bases[file] = static_cast<uint32_t>(std::stoul(base, nullptr, 16));
    }
    struct Source {
        const char* tool;
        const char* source;
        const char* object;
    };
    for (const Source& s : {Source{"karvel", "game.c", "GAME.OBJ"}, Source{"mixor", "bonus.asm", "BONUS.OBJ"}}) {
        std::vector<uint8_t> with_lines = read_file(b.path(s.object));
        ToolResult plain = run_tool(tool_path(s.tool), {"--listing", "plain.lst", s.source, "PLAIN.OBJ"}, b.dir);
        ASSERT_EQ(plain.status, 0) << plain.output;
        EXPECT_EQ(read_file(b.path("PLAIN.OBJ")), with_lines) << s.object;
        EXPECT_FALSE(file_exists(b.path("PLAIN.OBJ.lines")));
        std::vector<LineEntry> expected = listing_lines(read_text(b.path("plain.lst")), bases[s.object]);
        ASSERT_GT(expected.size(), 3u) << s.source;
        EXPECT_EQ(elf_lines(readelf, b.path("GAME.ELF"), b.path(s.source)), expected) << s.source;
    }
    std::string info = run_tool(readelf, {"--debug-dump=info", b.path("GAME.ELF")}).output;
    for (const char* entry : {"DW_AT_name        : score", "DW_AT_name        : bump", "DW_AT_name        : add_bonus",
                              "DW_AT_language    : 1\t(ANSI C)", "DW_AT_language    : 32769\t(MIPS assembler)"})
        EXPECT_NE(info.find(entry), std::string::npos) << entry << " missing from\n" << info;

    // A line table left over from an earlier build of its object is left
    // out with a warning; the link goes on.
    write_text(b.path("bonus.asm"), read_text(b.path("bonus.asm")) + "        NOP\n");
    ASSERT_EQ(run_tool(tool_path("mixor"), {"bonus.asm", "BONUS.OBJ"}, b.dir).status, 0);
    std::vector<std::string> link = {"--elf", "STALE.ELF", "GAME.OBJ", "BONUS.OBJ"};
    for (const std::string& o : runtime_objects()) link.push_back(o);
    ToolResult stale = run_tool(tool_path("vantor"), link, b.dir, true);
    EXPECT_EQ(stale.status, 0);
    EXPECT_NE(stale.errors.find("BONUS.OBJ.lines: warning: the line table was written for other code than "
                                "BONUS.OBJ's (left over from an earlier build?); the ELF file has no lines for it\n"),
              std::string::npos)
        << stale.errors;
    EXPECT_TRUE(elf_lines(readelf, b.path("STALE.ELF"), b.path("bonus.asm")).empty());
    EXPECT_FALSE(elf_lines(readelf, b.path("STALE.ELF"), b.path("game.c")).empty());
}

#endif
