#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "version.h"

const char* const TOOLCHAIN_VERSION = N64CART_VERSION;

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...) {
    // stdout may be a pipe: flush it first so both streams interleave in order
    // when they go to the same terminal or log.
    std::fflush(stdout);
    if (line != 0)
        std::fprintf(stderr, "%s:%u: ", file, static_cast<unsigned>(line));
    else
        std::fprintf(stderr, "%s: ", file);
    std::fputs(kind == DIAG_ERROR ? "error: " : "warning: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text) {
    std::string escaped;
    for (const char* p = text; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32) {
            escaped += static_cast<char>(c);
        } else if (c == '\t' || c == '\r' || c == '\n') {
            escaped += c == '\t' ? "\\t" : c == '\r' ? "\\r" : "\\n";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            escaped += hex;
        }
    }
    diag(file, line, kind, "%s", escaped.c_str());
}

bool standard_option(int argc, char** argv, const char* program, const char* help) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help, stdout);
        std::fflush(stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (n64cart) %s\n", program, TOOLCHAIN_VERSION);
        std::fflush(stdout);
        return true;
    }
    return false;
}

bool take_option(int& argc, char** argv, const char* name, const char** value) {
    *value = nullptr;
    for (int i = 1; i + 1 < argc; i++) {
        if (std::strncmp(argv[i], "--", 2) != 0) return false;
        // Every option takes a value: step over another option's value too.
        if (std::strcmp(argv[i], name) != 0) {
            i++;
            continue;
        }
        *value = argv[i + 1];
        for (int j = i; j + 2 <= argc; j++) argv[j] = argv[j + 2];
        argc -= 2;
        return true;
    }
    return false;
}
