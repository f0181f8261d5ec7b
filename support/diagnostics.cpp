#include "diagnostics.h"
#include "text_format.h"

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "version.h"

const char* const TOOLCHAIN_VERSION = N64CART_VERSION;

FILE* diag_chosen_for_out = nullptr;
FILE* diag_chosen_for_err = nullptr;
FILE* diag_chosen = nullptr;

// Where problem lines go. When stdout and stderr are one file, pipe or
// terminal, the lines join the console text in stdout's buffer: the same
// bytes in the same order as a flush of stdout before each line, without a
// system call per line. Apart, stderr is buffered like stdout, so that half
// a million problem lines do not cost a system call each.
// The choice is made again whenever stdout or stderr is another stream than
// before (a test running a tool in-process with its console captured), and
// the lines always go to the streams of now, never to one since closed.
FILE* diag_choose_stream() {
    static bool shared = false;
    if (stdout != diag_chosen_for_out || stderr != diag_chosen_for_err) {
        struct stat out, err;
        shared = fstat(1, &out) == 0 && fstat(2, &err) == 0 && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
        // glibc sizes a buffer it allocates itself by the file's block size
        // (4 KiB), whatever size is asked: hand it one, once per stream.
        static char buffer[1 << 16];
        static FILE* buffered = nullptr;
        if (!shared && stderr != buffered) {
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            buffered = stderr;
        }
        diag_chosen_for_out = stdout;
        diag_chosen_for_err = stderr;
    }
    diag_chosen = shared ? stdout : stderr;
    return diag_chosen;
}

void decimal_step(DecimalCache& cache, uint32_t value) {
    char digits[10] = {};
    if (cache.length != 0 && value == cache.value + 1 && value != 0) {
        // One more: the trailing 9s become 0s, the digit before them counts
        // up, or a 1 goes in front.
        std::memcpy(digits, &cache.low, 8);
        std::memcpy(digits + 8, &cache.high, 2);
        int i = cache.length - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            digits[i]++;
        } else {
            std::memmove(digits + 1, digits, cache.length);
            digits[0] = '1';
            cache.length++;
        }
    } else {
        cache.length = static_cast<uint8_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    std::memcpy(&cache.low, digits, 8);
    std::memcpy(&cache.high, digits + 8, 2);
    cache.value = value;
}

DecimalCache diag_last_line;

void stream_put(FILE* f, const char* text, size_t n) {
    if (char* room = stream_room(f, n)) {
        std::memcpy(room, text, n);
        stream_commit(f, room + n);
        return;
    }
    fwrite_unlocked(text, 1, n, f);
}

namespace {

// The line being put together; kept between calls so that a run with many
// problems does not allocate for each.
std::string line_text;

void begin_line(const char* file, uint32_t line, DiagKind kind) {
    line_text.assign(file);
    if (line != 0) {
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, line).ptr;
        line_text += ':';
        line_text.append(number, static_cast<size_t>(end - number));
    }
    line_text += kind == DIAG_ERROR ? ": error: " : ": warning: ";
}

// The whole line goes out in one write.
void end_line() {
    line_text += '\n';
    std::fwrite(line_text.data(), 1, line_text.size(), diag_stream());
}

}  // namespace

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...) {
    begin_line(file, line, kind);
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    char body[512];
    int n = text_vformat(body, sizeof body, fmt, ap);
    va_end(ap);
    if (n >= static_cast<int>(sizeof body)) {
        std::string whole(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), fmt, again);
        line_text.append(whole.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        line_text.append(body, static_cast<size_t>(n));
    }
    va_end(again);
    end_line();
}

void diag_text_joined_slow(const char* file, uint32_t line, DiagKind kind, const char* head, size_t head_len,
                           const char* body, size_t body_len, const char* tail, size_t tail_len) {
    std::string text(head, head_len);
    text.append(body, body_len);
    text.append(tail, tail_len);
    diag_text(file, line, kind, text.c_str());
}

void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text) {
    if (diag_short_line(file, std::strlen(file), line, kind, "", 0, text, std::strlen(text), "", 0)) return;
    begin_line(file, line, kind);
    for (const char* p = text; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32) {
            const char* run = p;
            while (static_cast<unsigned char>(p[1]) >= 32) p++;
            line_text.append(run, static_cast<size_t>(p - run + 1));
        } else if (c == '\t' || c == '\r' || c == '\n') {
            line_text += c == '\t' ? "\\t" : c == '\r' ? "\\r" : "\\n";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            line_text += hex;
        }
    }
    end_line();
}

void buffer_console() {
    // Called first thing by a tool's main. A terminal keeps its line
    // buffering; elsewhere, writes go out 64 KiB at a time.
    static char buffer[1 << 16];
    if (!isatty(1)) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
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
