#include "diagnostics.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signal_cleanup.h"
#include "text_format.h"

namespace {

// How the lines reach their place, chosen for the stdout and stderr of now.
enum Sink : uint8_t {
    SINK_STREAMS,  // stdout or stderr is not the process's own: fwrite to stderr
    SINK_JOINED,   // descriptors 1 and 2 are one file: through stdout, flushed after each line
    SINK_AT_ONCE,  // stderr is a terminal, a pipe or a socket: one write per line
    SINK_HELD,     // stderr is a file or another device: held in blocks
};

FILE* chosen_for_out = nullptr;
FILE* chosen_for_err = nullptr;
Sink sink = SINK_STREAMS;

// The lines held back (SINK_HELD). A line is copied in whole before the
// count takes it, so the signal handler writes only whole lines.
char held[1 << 16];
volatile size_t held_used = 0;

// Only write(): also called by the signal handler.
void write_to_stderr(const char* p, size_t n) {
    while (n > 0) {
        ssize_t done = write(2, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        p += done;
        n -= static_cast<size_t>(done);
    }
}

void write_held() {
    write_to_stderr(held, held_used);
    held_used = 0;
}

void flush_held() {
    if (held_used == 0) return;
    SignalBlock block;  // the handler would write the same lines again
    write_held();
}

// The choice is made again whenever stdout or stderr is another stream than
// before (a test running a tool in-process with its console captured), and
// the lines always go to the streams of now, never to one since closed. No
// stream's buffering is ever changed: stderr may be a test's memory stream,
// which setvbuf would break.
Sink current_sink() {
    if (stdout == chosen_for_out && stderr == chosen_for_err) return sink;
    flush_held();
    chosen_for_out = stdout;
    chosen_for_err = stderr;
    struct stat out, err;
    if (fileno(stdout) != 1 || fileno(stderr) != 2 || fstat(1, &out) != 0 || fstat(2, &err) != 0) {
        sink = SINK_STREAMS;
    } else if (out.st_dev == err.st_dev && out.st_ino == err.st_ino) {
        sink = SINK_JOINED;
    } else if (isatty(2) || S_ISFIFO(err.st_mode) || S_ISSOCK(err.st_mode)) {
        sink = SINK_AT_ONCE;
    } else {
        sink = SINK_HELD;
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            signal_flush_hook = write_held;
            signal_cleanup_install();
            std::atexit(problem_flush);
        }
    }
    return sink;
}

// The line being put together; kept between calls so that a run with many
// problems does not allocate for each.
std::string line_text;

// Appends text, control bytes escaped, up to n bytes or a NUL.
void append_escaped(const char* text, size_t n) {
    const char* end = text + n;
    for (const char* p = text; p < end && *p != 0;) {
        const char* run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 32) p++;
        line_text.append(run, static_cast<size_t>(p - run));
        if (p == end || *p == 0) break;
        unsigned char c = static_cast<unsigned char>(*p++);
        if (c == '\t' || c == '\r' || c == '\n') {
            line_text += c == '\t' ? "\\t" : c == '\r' ? "\\r" : "\\n";
        } else {
            static const char HEX[] = "0123456789ABCDEF";
            char hex[4] = {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
            line_text.append(hex, 4);
        }
    }
}

void begin_line(const char* file, size_t file_len, uint32_t line, DiagKind kind) {
    line_text.clear();
    append_escaped(file, file_len);
    if (line != 0) {
        char number[16];
        number[0] = ':';
        char* end = std::to_chars(number + 1, number + sizeof number, line).ptr;
        line_text.append(number, static_cast<size_t>(end - number));
    }
    line_text += kind == DIAG_ERROR ? ": error: " : kind == DIAG_NOTE ? ": note: " : ": warning: ";
}

// The whole line goes out in one piece.
void end_line() {
    line_text += '\n';
    const char* p = line_text.data();
    size_t n = line_text.size();
    switch (current_sink()) {
    case SINK_STREAMS:
        std::fwrite(p, 1, n, stderr);
        break;
    case SINK_JOINED:
        std::fwrite(p, 1, n, stdout);
        std::fflush(stdout);
        break;
    case SINK_AT_ONCE:
        write_to_stderr(p, n);
        break;
    case SINK_HELD:
        if (held_used + n > sizeof held) flush_held();
        if (n > sizeof held) {
            write_to_stderr(p, n);
            break;
        }
        std::memcpy(held + held_used, p, n);
        std::atomic_signal_fence(std::memory_order_release);
        held_used = held_used + n;
        break;
    }
}

}  // namespace

void diag(const char* file, uint32_t line, DiagKind kind, const char* fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    char body[512];
    int n = text_vformat(body, sizeof body, fmt, ap);
    va_end(ap);
    begin_line(file, std::strlen(file), line, kind);
    if (n >= static_cast<int>(sizeof body)) {
        std::string whole(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), fmt, again);
        append_escaped(whole.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        append_escaped(body, static_cast<size_t>(n));
    }
    va_end(again);
    end_line();
}

void diag_text(const char* file, uint32_t line, DiagKind kind, const char* text) {
    begin_line(file, std::strlen(file), line, kind);
    append_escaped(text, std::strlen(text));
    end_line();
}

void diag_text_joined(const char* file, size_t file_len, uint32_t line, DiagKind kind, const char* head,
                      size_t head_len, const char* body, size_t body_len, const char* tail, size_t tail_len) {
    begin_line(file, file_len, line, kind);
    append_escaped(head, head_len);
    // Text after a NUL in the body is not shown, and neither is the tail:
    // the line is the text up to the NUL, as diag_text would show it.
    size_t shown = strnlen(body, body_len);
    append_escaped(body, shown);
    if (shown == body_len) append_escaped(tail, tail_len);
    end_line();
}

void problem_flush() { flush_held(); }

void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) close(opened);  // only the lowest free number is taken
    }
}

void buffer_console() {
    // Called before anything is read or written, on the process's own
    // stdout, as setvbuf requires.
    guard_standard_descriptors();
    static char buffer[1 << 16];
    if (!isatty(1)) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}
