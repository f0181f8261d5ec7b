// Running the compiler on fixture text and reading back what it wrote.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tool_run.h"

struct LinkRecord {
    std::string name;
    uint32_t value;
};
struct ObjectFile {
    bool valid = false;  // the bytes parsed completely, with nothing left over
    uint8_t kind = 0;
    std::vector<LinkRecord> procs, calls, vars, seeks;
    std::vector<std::pair<uint32_t, uint32_t>> fixups;
    std::vector<uint8_t> code;
};

struct Compiled {
    int status;
    std::string output;           // console text
    bool written;                 // the object file exists
    std::vector<uint8_t> bytes;   // its bytes
    ObjectFile object;            // and parsed
    std::string errors;           // the problem lines on stderr
};

ObjectFile parse_object(const std::vector<uint8_t>& bytes);

// Compiles source (written byte for byte as SRC.C) in a fresh scratch
// directory named dir; the object is OUT.OBJ there.
Compiled compile_text(const std::string& dir, const std::string& source);

// The console text of a run, with the lines every run shares around the
// given middle: banner, "Processing Code:" ... summary.
std::string console(const std::string& messages, int labels, int gotos, int lines, int errors, int warnings = 0);

// Instruction words of code from byte offset begin to end.
std::vector<uint32_t> words_of(const std::vector<uint8_t>& code, size_t begin, size_t end);

// The body of the last procedure defined: the words between its prologue
// (ending with SW s0,32(sp)) and its epilogue (starting with LW ra,36(sp)).
std::vector<uint32_t> last_body(const Compiled& c);

// Assembles R4300 source with GNU as for MIPS and returns its words; false
// when the tools are missing or the text does not assemble.
bool gnu_assemble(const std::string& text, std::vector<uint32_t>* words, std::string* diagnostics);
bool gnu_tools_available();

std::string hex_words(const std::vector<uint32_t>& words);
