// Running mixor on a source text and taking its object file apart.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct AsmRun {
    int status;
    std::string output;        // console text (stdout)
    std::string errors;        // the problem lines on stderr
    bool wrote;                // the object file exists after the run
    std::vector<uint8_t> obj;  // its bytes
};

// Writes source as src.asm into a fresh scratch directory named test and runs
// "mixor src.asm out.obj" there. Extra files (name, bytes) are written first.
AsmRun assemble(const std::string& test, const std::string& source,
                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {});

struct ObjRecord {
    std::string name;
    uint32_t value;
    bool operator==(const ObjRecord&) const = default;
};
inline void PrintTo(const ObjRecord& r, std::ostream* os) {
    *os << "{\"" << r.name << "\", 0x" << std::hex << r.value << std::dec << "}";
}

struct ObjView {
    bool ok = false;  // the file parsed completely, with nothing after the code
    uint8_t kind = 0;
    std::vector<ObjRecord> procs, calls, vars, seeks;
    uint16_t fixups = 0;
    std::vector<uint8_t> code;
};
ObjView parse_obj(const std::vector<uint8_t>& bytes);

// The code as big-endian words.
std::vector<uint32_t> code_words(const std::vector<uint8_t>& code);

// Console text up to and including "Processing EQUS:" for src.asm.
std::string console_head();
