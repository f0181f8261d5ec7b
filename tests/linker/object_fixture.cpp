#include "object_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "objfmt.h"

const char* const BANNER = "VANTOR Ver 1.00\n";

std::vector<uint8_t> object_bytes(const ObjectFixture& object) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    write_kind(f, object.kind);
    for (const std::vector<NamedValue>* table : {&object.procs, &object.calls, &object.vars, &object.seeks}) {
        write_count(f, static_cast<uint16_t>(table->size()));
        for (const NamedValue& r : *table) write_link_record(f, r.name.c_str(), r.value);
    }
    write_count(f, static_cast<uint16_t>(object.fixups.size()));
    for (const auto& [position, target] : object.fixups) write_fixup(f, position, target);
    write_code(f, static_cast<uint32_t>(object.code.size()), object.code.data());
    std::fclose(f);
    std::vector<uint8_t> bytes(buf, buf + size);
    std::free(buf);
    return bytes;
}

void write_object(const std::string& path, const ObjectFixture& object) { write_file(path, object_bytes(object)); }

std::vector<uint8_t> code_words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
    return bytes;
}

std::vector<uint8_t> boot_fixture() {
    std::vector<uint8_t> boot(4096);
    for (size_t i = 0; i < boot.size(); i++) boot[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> header = hex_bytes("37 80 40 12  00 00 0F 00  33 11 77 55  00 00 44 14");
    std::copy(header.begin(), header.end(), boot.begin());
    return boot;
}

LinkDir::LinkDir(const std::string& name, bool with_boot_image) : dir(scratch_dir("linker/" + name)) {
    std::filesystem::copy_file(tool_path("vantor"), path("vantor"));
    if (with_boot_image) write_file(path("START.V64"), boot_fixture());
}

ToolResult LinkDir::run(const std::vector<std::string>& args) const { return run_tool(path("vantor"), args, dir, true); }

std::vector<std::string> LinkDir::outputs() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n != "vantor" && n != "START.V64" && n.find(".obj") == std::string::npos) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t v64_word(const std::vector<uint8_t>& file, size_t offset) {
    return (static_cast<uint32_t>(file.at(offset + 1)) << 24) | (static_cast<uint32_t>(file.at(offset)) << 16) |
           (static_cast<uint32_t>(file.at(offset + 3)) << 8) | file.at(offset + 2);
}
