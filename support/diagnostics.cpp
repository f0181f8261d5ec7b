#include "diagnostics.h"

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

namespace {

// Where problem lines go. When stdout and stderr are one file, pipe or
// terminal, the lines join the console text in stdout's buffer: the same
// bytes in the same order as a flush of stdout before each line, without a
// system call per line. Apart, stderr is buffered like stdout, so that half
// a million problem lines do not cost a system call each.
// The choice is made again whenever stdout or stderr is another stream than
// before (a test running a tool in-process with its console captured), and
// the lines always go to the streams of now, never to one since closed.
FILE* problem_stream() {
    static FILE* chosen_for_out = nullptr;
    static FILE* chosen_for_err = nullptr;
    static bool shared = false;
    if (stdout != chosen_for_out || stderr != chosen_for_err) {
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
        chosen_for_out = stdout;
        chosen_for_err = stderr;
    }
    return shared ? stdout : stderr;
}

}  // namespace

void decimal_step(DecimalCache& cache, uint32_t value) {
    if (cache.length == 0 || value != cache.value + 1 || value == 0) {
        cache.length = static_cast<uint8_t>(std::to_chars(cache.digits, cache.digits + 10, value).ptr - cache.digits);
    } else {
        int i = cache.length - 1;
        while (i >= 0 && cache.digits[i] == '9') cache.digits[i--] = '0';
        if (i >= 0) {
            cache.digits[i]++;
        } else {  // 99 became 00: one digit more
            std::memmove(cache.digits + 1, cache.digits, cache.length);
            cache.digits[0] = '1';
            cache.length++;
        }
    }
    cache.value = value;
}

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
    std::fwrite(line_text.data(), 1, line_text.size(), problem_stream());
}

}  // namespace

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...) {
    begin_line(file, line, kind);
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    char body[512];
    int n = std::vsnprintf(body, sizeof body, fmt, ap);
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

namespace {

// Copies n bytes; the short lengths of names and words without a call or
// a loop.
inline char* put_bytes(char* to, const char* from, size_t n) {
    if (n >= 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {  // the first, middle and last bytes cover 1 to 3
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// Whether any of the n bytes is a control byte (below 32), eight bytes a
// step: subtracting 32 from each byte sets a top bit that ~x keeps
// somewhere exactly when some byte is below 32. Short texts are read as
// overlapping pieces, blanks standing in for bytes that are not there.
inline __attribute__((always_inline)) bool has_control(const char* text, size_t n) {
    auto below_32 = [](uint64_t x) { return (x - 0x2020202020202020u) & ~x & 0x8080808080808080u; };
    uint64_t x;
    if (n >= 8) {
        uint64_t control = 0;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&x, text + i, 8);
            control |= below_32(x);
        }
        std::memcpy(&x, text + n - 8, 8);
        return (control | below_32(x)) != 0;
    }
    if (n >= 4) {
        uint32_t first, last;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + n - 4, 4);
        x = first | static_cast<uint64_t>(last) << 32;
    } else if (n > 0) {
        x = 0x2020202020000000u | static_cast<uint8_t>(text[0]) | static_cast<uint64_t>(static_cast<uint8_t>(text[n / 2])) << 8 |
            static_cast<uint64_t>(static_cast<uint8_t>(text[n - 1])) << 16;
    } else {
        return false;
    }
    return below_32(x) != 0;
}

// A short line of printable text (head, body and tail one after another;
// head and tail are printable) is put together straight in the stream's
// buffer, or on the stack: a run with half a million problems spends little
// beyond the bytes themselves. Control bytes are shown escaped, by the
// general path.
inline __attribute__((always_inline)) bool short_line(const char* file, uint32_t line, DiagKind kind, const char* head, size_t head_len, const char* body,
                size_t body_len, const char* tail, size_t tail_len) {
    size_t file_len = std::strlen(file);
    if (file_len > 128 || head_len + body_len + tail_len > 360) return false;
    if (has_control(body, body_len)) return false;
    FILE* f = problem_stream();
    char local[512];
    char* room = stream_room(f, sizeof local);
    char* p = put_bytes(room ? room : local, file, file_len);
    if (line != 0) {
        static DecimalCache last_line;
        *p++ = ':';
        p = decimal_put(last_line, p, line);
    }
    if (kind == DIAG_ERROR) {
        std::memcpy(p, ": error: ", 9);
        p += 9;
    } else {
        std::memcpy(p, ": warning: ", 11);
        p += 11;
    }
    p = put_bytes(p, head, head_len);
    p = put_bytes(p, body, body_len);
    p = put_bytes(p, tail, tail_len);
    *p++ = '\n';
    if (room)
        stream_commit(f, p);
    else
        stream_put(f, local, static_cast<size_t>(p - local));
    return true;
}

}  // namespace

void diag_text_joined(const char* file, uint32_t line, DiagKind kind, const char* head, size_t head_len,
                      const char* body, size_t body_len, const char* tail, size_t tail_len) {
    if (short_line(file, line, kind, head, head_len, body, body_len, tail, tail_len)) return;
    std::string text(head, head_len);
    text.append(body, body_len);
    text.append(tail, tail_len);
    diag_text(file, line, kind, text.c_str());
}

void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text) {
    if (short_line(file, line, kind, "", 0, text, std::strlen(text), "", 0)) return;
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
