// Reading a small text file whole and taking it apart line by line.
#include "whole_file.h"

#include <cstdio>

WholeFileRead read_whole_file(const std::string& path, std::string* text, size_t max_bytes) {
    text->clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return WholeFileRead::cannot_open;
    char buffer[65536];
    bool too_large = false;
    for (size_t n; !too_large && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        too_large = n > max_bytes - text->size();
        if (!too_large) text->append(buffer, n);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (too_large) {
        text->clear();
        return WholeFileRead::too_large;
    }
    return failed ? WholeFileRead::cannot_read : WholeFileRead::ok;
}

bool read_whole_file_saying(const std::string& path, const std::string& what, std::string* text, std::string* error) {
    switch (read_whole_file(path, text)) {
    case WholeFileRead::ok: return true;
    case WholeFileRead::cannot_open: *error = "cannot open " + what; break;
    case WholeFileRead::cannot_read: *error = "cannot read " + what; break;
    case WholeFileRead::too_large:
        *error = what + " is larger than " + std::to_string(WHOLE_FILE_MAX_BYTES >> 20) + " MiB";
        break;
    }
    return false;
}

bool next_text_line(const std::string& text, size_t* at, std::string* line) {
    if (*at >= text.size()) return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos) end = text.size();
    *line = text.substr(*at, end - *at);
    *at = end + 1;
    return true;
}
