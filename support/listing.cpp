#include "listing.h"

#include <cstdio>
#include <string>

#include "diagnostics.h"
#include "output_file.h"

namespace {

constexpr uint32_t WORDS_PER_ROW = 4;
constexpr int WORDS_WIDTH = 35;  // four words of 8 digits and their blanks

// The code of [start, end) in rows of up to four 4-byte groups, counted from
// start; a last group of fewer bytes shows just those.
std::vector<std::string> code_rows(const std::vector<uint8_t>& code, uint32_t start, uint32_t end) {
    std::vector<std::string> rows;
    std::string row;
    uint32_t in_row = 0;
    for (uint32_t p = start; p < end; p += 4) {
        if (in_row == WORDS_PER_ROW) {
            rows.push_back(row);
            row.clear();
            in_row = 0;
        }
        if (in_row) row += ' ';
        for (uint32_t k = p; k < p + 4 && k < end; k++) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", code[k]);
            row += hex;
        }
        in_row++;
    }
    if (in_row) rows.push_back(row);
    return rows;
}

}  // namespace

std::vector<uint8_t> listing_store_bytes(EmsHandle handle, uint16_t window, uint32_t size) {
    const PageWindow windows[4] = {ems_window0, ems_window1, ems_window2, ems_window3};
    std::vector<uint8_t> bytes(size);
    for (uint32_t at = 0; at < size; at += EMS_PAGE_SIZE) {
        ems_map(window, static_cast<uint16_t>(at / EMS_PAGE_SIZE), handle);
        for (uint32_t k = 0; k < EMS_PAGE_SIZE && at + k < size; k++) bytes[at + k] = windows[window][k];
    }
    return bytes;
}

void listing_note(std::vector<ListingMark>& marks, uint32_t source_pos, uint32_t code_pos) {
    if (!marks.empty() && marks.back().source_pos >= source_pos) return;
    marks.push_back(ListingMark{source_pos, code_pos});
}

bool write_listing_file(const char* path, const char* source_name, const char* object_name,
                        const std::vector<uint8_t>& source, const std::vector<ListingMark>& marks,
                        const std::vector<uint8_t>& code) {
    for (const char* input : {source_name, object_name}) {
        if (same_file(path, input)) {
            diag(path, 0, DIAG_ERROR, "the listing would replace %s; nothing written", input);
            return false;
        }
    }
    FILE* f = output_open(path);
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot create the listing file; nothing written");
        return false;
    }
    std::fprintf(f, "Listing of %s: line, code position (object-relative: 0 is the object's first code byte), words\n",
                 source_name);
    const uint32_t code_size = static_cast<uint32_t>(code.size());
    size_t m = 0;  // next mark
    uint32_t line = 1;
    for (size_t start = 0; start < source.size(); line++) {
        size_t end = start;
        while (end < source.size() && source[end] != '\n') end++;
        size_t next = end < source.size() ? end + 1 : end;
        size_t text_end = end > start && source[end - 1] == '\r' ? end - 1 : end;
        std::string text(source.begin() + static_cast<long>(start), source.begin() + static_cast<long>(text_end));

        // This line's code runs from its first mark to the first mark of a
        // later line (or the end of the code).
        bool has_code = m < marks.size() && marks[m].source_pos < next;
        uint32_t from = has_code ? marks[m].code_pos : 0;
        while (m < marks.size() && marks[m].source_pos < next) m++;
        uint32_t to = m < marks.size() ? marks[m].code_pos : code_size;
        if (to > code_size) to = code_size;
        std::vector<std::string> rows;
        if (has_code && from < to) rows = code_rows(code, from, to);

        std::string out;
        char head[32];
        if (rows.empty()) {
            std::snprintf(head, sizeof head, "%5u  %8s  ", line, "");
            out = head + std::string(WORDS_WIDTH, ' ') + "  " + text;
        } else {
            std::snprintf(head, sizeof head, "%5u  %08X  ", line, from);
            out = head + rows[0] + std::string(WORDS_WIDTH - rows[0].size(), ' ') + "  " + text;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        std::fprintf(f, "%s\n", out.c_str());
        for (size_t r = 1; r < rows.size(); r++)
            std::fprintf(f, "%5s  %08X  %s\n", "", from + static_cast<uint32_t>(r) * 4 * WORDS_PER_ROW, rows[r].c_str());
        start = next;
    }
    if (!output_close(f)) {
        diag(path, 0, DIAG_ERROR, "cannot write the listing file; nothing written");
        return false;
    }
    return true;
}
