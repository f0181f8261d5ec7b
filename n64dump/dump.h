// n64dump: reads an object file or a cartridge image and prints its tables,
// its header and its code as assembly in mixor's own syntax.
//
// Stages, one source file each: reading and telling inputs apart
// (read_input.cpp), decoding words with the assembler's instruction table
// (decode.cpp), laying the code out as statements (disassemble.cpp), the
// printed report (print_dump.cpp) and the command line (driver.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "asm_state.h"
#include "boot_checksum.h"

enum InputKind : uint8_t { INPUT_OBJECT, INPUT_V64, INPUT_Z64, INPUT_N64 };
enum DumpTable : uint8_t { DT_PROCS, DT_CALLS, DT_VARS, DT_SEEKS, DT_COUNT };
extern const char* const DUMP_TABLE_NAMES[DT_COUNT];

struct DumpRecord {
    std::string name;
    uint32_t value;
    bool terminated;  // the file held the name's NUL within 32 bytes
};

struct DumpFixup {
    uint32_t position, target;
};

constexpr uint32_t CART_CODE_OFFSET = 0x1000;    // the boot code copies the cartridge from here
constexpr uint32_t CART_RUN_ADDRESS = 0x80200000;  // ... to here
constexpr uint32_t CART_HEADER_SIZE = 0x40;
constexpr uint32_t ABSOLUTE_VALUE = 0x10000000;  // PROCS and VARS values from here up are addresses

struct DumpInput {
    InputKind kind;
    uint8_t object_kind;                   // 'M' or 'S' (objects)
    std::vector<DumpRecord> tables[DT_COUNT];  // objects
    std::vector<DumpFixup> fixups;         // objects
    // An object's code, or a whole image in cartridge (big-endian) order.
    std::vector<uint8_t> bytes;
    uint64_t file_size;
    uint64_t extra_bytes;  // bytes after an object's code; an image's bytes beyond its last whole unit
    BootChecksums checksums;  // an image's, as sumtik computes them
};

// read_input.cpp: false after one error line naming the file.
bool read_input(const char* path, DumpInput* in);

// A record's name for the report: bytes that are no printable ASCII as \xNN.
std::string shown_name(const std::string& name);

// decode.cpp
struct Decoded {
    const InstructionEntry* entry;  // null: the word is no instruction of the table
    uint32_t op[3];                 // operands in the order the assembler reads them
};
// Builds the assembler's instruction table once.
void decoder_init();
Decoded decode_word(uint32_t word);
bool is_branch(const Decoded& d);
// Target of a branch at address pc (pc + 4 + 4 * offset), modulo 2^32.
uint32_t branch_target(uint32_t word, uint32_t pc);

// disassemble.cpp
struct CodeLine {
    bool code;           // false: a label, PROC, .TAG or other line without code
    uint32_t address;    // address (image) or object-relative position of the first word
    uint32_t length;     // code bytes covered (4 per word; fewer for a tail)
    std::string text;    // the statement; empty for data in a dump
    std::string comment; // without the ';'
};
struct CodeView {
    const uint8_t* bytes;
    uint32_t size;       // bytes of code
    uint32_t base;       // address shown for byte 0
    const DumpInput* object;  // the object's tables, or null for an image
    bool for_asm;        // source for mixor rather than a dump
};
std::vector<CodeLine> disassemble(const CodeView& view);
// An object's records that --asm gives before the code (XPROC, XVAR, .MAIN)
// and notes on what it cannot carry over.
std::vector<CodeLine> asm_prologue(const DumpInput& in, uint32_t code_size);

// print_dump.cpp
void print_object(const char* path, const DumpInput& in);
void print_image(const char* path, const DumpInput& in);
void print_asm(const char* path, const DumpInput& in);
// The image's code: from cartridge offset 0x1000 up to the last byte before
// the trailing 0xFF fill.
uint32_t image_code_end(const DumpInput& in);

// driver.cpp
int n64dump_main(int argc, char** argv);
