/*
 * Answers a lone --help or --version and cuts "--NAME VALUE" pairs out of argv in place, so a
 * caller can count what remains as its plain arguments.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

#include "version.h"

const char* const TOOLCHAIN_VERSION = N64CART_VERSION;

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
    // The bound demands an argument behind the name, so a NAME at the very end is never matched
    // and argv[i + 1] is always a real argument.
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
