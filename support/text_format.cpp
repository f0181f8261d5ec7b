#include "text_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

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

// The digits of v in base 10 or 16 (upper or lower case), ending at end.
char* digits_of(uint32_t v, char conversion, char* end) {
    const char* hex = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    uint32_t base = conversion == 'x' || conversion == 'X' ? 16 : 10;
    char* d = end;
    do {
        *--d = hex[v % base];
        v /= base;
    } while (v != 0);
    return d;
}

}  // namespace

int text_vformat(char* out, size_t size, const char* fmt, va_list ap) {
    if (size == 0) return std::vsnprintf(out, size, fmt, ap);
    va_list again;  // for vsnprintf, should a conversion turn up that is not made here
    va_copy(again, ap);
    Sink sink{out, size - 1};
    const char* p = fmt;
    for (;;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            sink.put(p, std::strlen(p));
            break;
        }
        sink.put(p, static_cast<size_t>(percent - p));
        p = percent + 1;
        if (*p == '%') {
            sink.put("%", 1);
            p++;
            continue;
        }
        char fill = ' ';
        if (*p == '0') {
            fill = '0';
            p++;
        }
        size_t width = 0;
        bool flags = fill == '0';
        while (*p >= '0' && *p <= '9' && width < 1000) {
            width = width * 10 + static_cast<size_t>(*p++ - '0');
            flags = true;
        }
        char conversion = *p++;
        if (conversion == 's' && !flags) {
            const char* s = va_arg(ap, const char*);
            if (s == nullptr) s = "(null)";
            sink.put(s, std::strlen(s));
        } else if (conversion == 'c' && !flags) {
            char c = static_cast<char>(va_arg(ap, int));
            sink.put(&c, 1);
        } else if (conversion == 'd' || conversion == 'u' || conversion == 'x' || conversion == 'X') {
            // The digits, then sign and padding before them.
            bool negative = false;
            uint32_t v;
            if (conversion == 'd') {
                int32_t x = va_arg(ap, int32_t);
                negative = x < 0;
                v = negative ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
            } else {
                v = va_arg(ap, uint32_t);
            }
            char digits[16];
            char* end = digits + sizeof digits;
            char* d = digits_of(v, conversion, end);
            size_t n = static_cast<size_t>(end - d) + (negative ? 1 : 0);
            if (fill == '0') {
                if (negative) sink.put("-", 1);
                if (width > n) sink.pad('0', width - n);
            } else {
                if (width > n) sink.pad(' ', width - n);
                if (negative) sink.put("-", 1);
            }
            sink.put(d, static_cast<size_t>(end - d));
        } else {
            int whole = std::vsnprintf(out, size, fmt, again);
            va_end(again);
            return whole;
        }
    }
    va_end(again);
    out[sink.length < size - 1 ? sink.length : size - 1] = 0;
    return static_cast<int>(sink.length);
}
