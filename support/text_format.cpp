#include "text_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A format cut into pieces once: the text before each conversion, and the
// conversion. Formats are the program's own literals, so one seen before is
// known by its address.
struct Piece {
    uint16_t at, length;  // the literal text before the conversion
    char conversion;      // 0: the end of the format
    char fill;            // ' ' or '0'
    uint8_t width;
};
constexpr int PIECES_MAX = 12;
struct Parsed {
    const char* fmt = nullptr;
    bool known = false;  // false: left to vsnprintf
    Piece pieces[PIECES_MAX];
};
Parsed parsed_cache[64];

void parse(const char* fmt, Parsed& out) {
    out.fmt = fmt;
    out.known = false;
    int count = 0;
    size_t at = 0;
    for (size_t i = 0;; i++) {
        if (fmt[i] != 0 && fmt[i] != '%') continue;
        if (count == PIECES_MAX || i - at > 0xFFFF || i > 0xFFFF) return;
        Piece& p = out.pieces[count++];
        p.at = static_cast<uint16_t>(at);
        p.length = static_cast<uint16_t>(i - at);
        p.conversion = 0;
        p.fill = ' ';
        p.width = 0;
        if (fmt[i] == 0) break;
        i++;
        if (fmt[i] == '%') {  // "%%": a literal "%" begins the next piece's text
            p.conversion = '%';
            at = i + 1;
            continue;
        }
        bool number_flags = false;
        if (fmt[i] == '0') {
            p.fill = '0';
            number_flags = true;
            i++;
        }
        unsigned width = 0;
        while (fmt[i] >= '0' && fmt[i] <= '9') {
            width = width * 10 + static_cast<unsigned>(fmt[i++] - '0');
            number_flags = true;
            if (width > 64) return;
        }
        p.width = static_cast<uint8_t>(width);
        char c = fmt[i];
        if (c == 'd' || c == 'u' || c == 'x' || c == 'X' || ((c == 's' || c == 'c') && !number_flags))
            p.conversion = c;
        else
            return;
        at = i + 1;
    }
    out.known = true;
}

// Appends bytes while room lasts; the length counts them all.
struct Sink {
    char* out;
    size_t room;  // bytes that may still be stored, the NUL's kept aside
    size_t length = 0;
    void put(const char* s, size_t n) {
        size_t k = n < room ? n : room;
        std::memcpy(out + length, s, k);
        room -= k;
        length += n;
    }
    void pad(char c, size_t n) {
        for (size_t i = 0; i < n; i++) put(&c, 1);
    }
};

}  // namespace

int text_vformat(char* out, size_t size, const char* fmt, va_list ap) {
    Parsed& entry = parsed_cache[(reinterpret_cast<uintptr_t>(fmt) >> 3) % 64];
    if (entry.fmt != fmt) parse(fmt, entry);
    if (size == 0 || !entry.known) return std::vsnprintf(out, size, fmt, ap);
    Sink sink{out, size - 1};
    for (const Piece* p = entry.pieces;; p++) {
        sink.put(fmt + p->at, p->length);
        char conversion = p->conversion;
        if (conversion == 0) break;
        if (conversion == '%') {
            sink.put("%", 1);
            continue;
        }
        if (conversion == 's') {
            const char* s = va_arg(ap, const char*);
            if (s == nullptr) s = "(null)";
            sink.put(s, std::strlen(s));
            continue;
        }
        if (conversion == 'c') {
            char c = static_cast<char>(va_arg(ap, int));
            sink.put(&c, 1);
            continue;
        }
        // A number: its digits from the last one, then sign and padding.
        char digits[24];
        char* end = digits + sizeof digits;
        char* d = end;
        bool negative = false;
        uint32_t v;
        if (conversion == 'd') {
            int32_t x = va_arg(ap, int32_t);
            negative = x < 0;
            v = negative ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
        } else {
            v = va_arg(ap, uint32_t);
        }
        const char* hex = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        uint32_t base = conversion == 'x' || conversion == 'X' ? 16 : 10;
        do {
            *--d = hex[v % base];
            v /= base;
        } while (v != 0);
        size_t n = static_cast<size_t>(end - d) + (negative ? 1 : 0);
        size_t width = p->width;
        if (p->fill == '0') {
            if (negative) sink.put("-", 1);
            if (width > n) sink.pad('0', width - n);
        } else {
            if (width > n) sink.pad(' ', width - n);
            if (negative) sink.put("-", 1);
        }
        sink.put(d, static_cast<size_t>(end - d));
    }
    out[sink.length < size - 1 ? sink.length : size - 1] = 0;
    return static_cast<int>(sink.length);
}
