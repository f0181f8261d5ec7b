/*
 * Writes and reads the text file that ties an object's code positions to source lines. The writer
 * walks the source and the marks side by side, counting line ends up to each mark, and puts out a
 * four-line header followed by the rows. The reader accepts just that layout, so a change of
 * format has to be made on both sides. It stores the code size and check value from the header
 * without comparing them with an object; that is left to its caller.
 */
#include "line_table.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "diagnostics.h"
#include "output_file.h"
#include "whole_file.h"

namespace {

const char FIRST_LINE[] = "n64cart line table 1";

}  // namespace

// Options are stepped over in pairs, so a "-g" that is another option's value stays: in "--listing
// -g x.c" the index goes from 1 to 3, a plain argument, and the search ends.
bool take_line_table_flag(int& argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-g") == 0) {
            for (int j = i; j + 1 <= argc; j++) argv[j] = argv[j + 1];
            argc -= 1;
            return true;
        }
        if (std::strncmp(argv[i], "--", 2) != 0) return false;
        i++;  // an option's value
    }
    return false;
}

std::string line_table_path(const char* object_name) { return std::string(object_name) + ".lines"; }

uint32_t code_check_value(const uint8_t* code, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; i++) h = (h ^ code[i]) * 16777619u;
    return h;
}

bool write_line_table(const char* path, const char* source_name, const char* language,
                      const std::vector<uint8_t>& source, const std::vector<ListingMark>& marks,
                      const std::vector<uint8_t>& code) {
    // The source by its absolute path, so that gdb finds it from anywhere.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(source_name, ec).lexically_normal();
    std::string source_path = ec ? std::string(source_name) : absolute.string();
    // Each header field is one line, so a line end inside the name would shift everything the
    // reader expects after it.
    if (source_path.find('\n') != std::string::npos) {
        diag(path, 0, DIAG_ERROR, "cannot create the line table: the source's name holds a line end; nothing written");
        return false;
    }
    FILE* f = output_open(path);
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot create the line table; nothing written");
        return false;
    }
    std::fprintf(f, "%s\n", FIRST_LINE);
    std::fprintf(f, "language %s\n", language);
    std::fprintf(f, "code %08X %08X\n", static_cast<unsigned>(code.size()),
                 code_check_value(code.data(), code.size()));
    std::fprintf(f, "source %s\n", source_path.c_str());
    // A mark's line is the line its statement starts on; a statement that
    // put no code before the next one's has no row of its own.
    uint32_t line = 1;
    // Carried from mark to mark, so the source is scanned once; the marks must come in source
    // order.
    size_t scanned = 0;
    uint32_t last_line = 0;
    for (size_t m = 0; m < marks.size(); m++) {
        for (; scanned < marks[m].source_pos && scanned < source.size(); scanned++)
            if (source[scanned] == '\n') line++;
        // With marks at code 0, 0 and 8, the first is skipped and the second gets the row for 0.
        // This keeps the positions strictly rising, as the reader demands.
        if (m + 1 < marks.size() && marks[m + 1].code_pos <= marks[m].code_pos) continue;
        if (marks[m].code_pos >= code.size() || line == last_line) continue;
        std::fprintf(f, "%08X %u\n", marks[m].code_pos, line);
        last_line = line;
    }
    if (!output_close(f)) {
        diag(path, 0, DIAG_ERROR, "cannot write the line table; nothing written");
        return false;
    }
    return true;
}

bool read_line_table(const char* path, LineTable* table, std::string* error) {
    std::string text;
    if (!read_whole_file_saying(path, "the line table", &text, error)) return false;
    size_t pos = 0;
    auto next_line = [&](std::string* line) { return next_text_line(text, &pos, line); };
    std::string line;
    *error = "not a line table of mixor -g or karvel -g";
    if (!next_line(&line) || line != FIRST_LINE) return false;
    if (!next_line(&line) || line.rfind("language ", 0) != 0) return false;
    table->language = line.substr(9);
    unsigned size, check;
    if (!next_line(&line) || std::sscanf(line.c_str(), "code %8X %8X", &size, &check) != 2) return false;
    table->code_size = size;
    table->code_check = check;
    if (!next_line(&line) || line.rfind("source ", 0) != 0) return false;
    table->source = line.substr(7);
    table->rows.clear();
    while (next_line(&line)) {
        unsigned code_pos, number;
        char extra;
        if (std::sscanf(line.c_str(), "%8X %u%c", &code_pos, &number, &extra) != 2 || number == 0 ||
            code_pos >= size || (!table->rows.empty() && code_pos <= table->rows.back().code_pos)) {
            *error = "line " + std::to_string(table->rows.size() + 5) + " is not a row of a line table";
            return false;
        }
        table->rows.push_back(LineRow{code_pos, number});
    }
    return true;
}
