// Object files for the linker's tests, written with the object format's own
// field writers, and a scratch directory holding a copy of the linker beside
// a boot image of our own.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tool_run.h"

struct NamedValue {
    std::string name;
    uint32_t value;
};

struct ObjectFixture {
    uint8_t kind = 'S';
    std::vector<NamedValue> procs{}, calls{}, vars{}, seeks{};
    std::vector<std::pair<uint32_t, uint32_t>> fixups{};  // position, target
    std::vector<uint8_t> code{};
};

std::vector<uint8_t> object_bytes(const ObjectFixture& object);
void write_object(const std::string& path, const ObjectFixture& object);
// Instruction words, most significant byte first.
std::vector<uint8_t> code_words(const std::vector<uint32_t>& words);

// The boot image fixture: a recognisable 4096-byte pattern behind a
// header in V64 order whose boot address word is deliberately not ours.
std::vector<uint8_t> boot_fixture();

// A directory with its own vantor and START.V64; run() starts that copy.
struct LinkDir {
    std::string dir;
    explicit LinkDir(const std::string& name, bool with_boot_image = true);
    std::string path(const std::string& file) const { return dir + "/" + file; }
    void object(const std::string& file, const ObjectFixture& contents) const { write_object(path(file), contents); }
    ToolResult run(const std::vector<std::string>& args) const;
    // Names of the files in the directory apart from vantor and START.V64.
    std::vector<std::string> outputs() const;
};

// Cartridge word at a cartridge offset of a V64 file (undoing the pair swap).
uint32_t v64_word(const std::vector<uint8_t>& file, size_t offset);

extern const char* const BANNER;
