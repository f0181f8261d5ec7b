// Line tables (mixor -g, karvel -g): a small text file beside the object,
// OBJECT.lines, that maps the object's code positions to lines of its
// source, for vantor --elf to turn into DWARF line tables. The object
// itself is the same with or without -g. The format is in
// docs/object-format.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "listing.h"

// Takes "-g" out of argv wherever it stands before the first plain argument
// (among "--OPTION VALUE" pairs); true when it was there.
bool take_line_table_flag(int& argc, char** argv);

// The line table's file name for an object: the object's name with ".lines".
std::string line_table_path(const char* object_name);

// The check value of an object's code (32-bit FNV-1a): vantor takes a line
// table only for the code it was written for.
uint32_t code_check_value(const uint8_t* code, size_t size);

// Writes the line table of the source and its marks (as the listing takes
// them) as one more output of the run; false after one error line on stderr.
// language is "c" or "asm".
bool write_line_table(const char* path, const char* source_name, const char* language,
                      const std::vector<uint8_t>& source, const std::vector<ListingMark>& marks,
                      const std::vector<uint8_t>& code);

struct LineRow {
    uint32_t code_pos;  // object-relative
    uint32_t line;      // from 1
};

struct LineTable {
    std::string source;    // the source file's absolute path
    std::string language;  // "c" or "asm"
    uint32_t code_size = 0;
    uint32_t code_check = 0;
    std::vector<LineRow> rows;  // by code position
};

// Reads a line table; false with the reason (one line) when it is not one.
bool read_line_table(const char* path, LineTable* table, std::string* error);
