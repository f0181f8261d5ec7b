#include "objfmt.h"

void write_kind(FILE* f, uint8_t kind) { std::fputc(kind, f); }

void write_count(FILE* f, uint16_t count) {
    std::fputc(count >> 8, f);
    std::fputc(count & 0xFF, f);
}

void write_u32(FILE* f, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) std::fputc((value >> shift) & 0xFF, f);
}

void write_link_record(FILE* f, const char* name, uint32_t value) {
    for (int i = 0; i < OBJ_NAME_MAX; i++) {
        std::fputc(static_cast<unsigned char>(name[i]), f);
        if (name[i] == 0) break;
    }
    write_u32(f, value);
}

void write_fixup(FILE* f, uint32_t position, uint32_t target) {
    write_u32(f, position);
    write_u32(f, target);
}

void write_code(FILE* f, uint32_t length, const uint8_t* code) {
    write_u32(f, length);
    for (uint32_t i = 0; i < length; i++) std::fputc(code[i], f);
}

bool read_kind(FILE* f, uint8_t* kind) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    *kind = static_cast<uint8_t>(c);
    return true;
}

bool read_count(FILE* f, uint16_t* count) {
    int hi = std::fgetc(f);
    int lo = std::fgetc(f);
    if (hi == EOF || lo == EOF) return false;
    *count = static_cast<uint16_t>((hi << 8) | lo);
    return true;
}

bool read_u32(FILE* f, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
        int c = std::fgetc(f);
        if (c == EOF) return false;
        v = (v << 8) | static_cast<uint32_t>(c);
    }
    *value = v;
    return true;
}

bool read_link_record(FILE* f, char name[OBJ_NAME_MAX + 1], uint32_t* value, bool* terminated) {
    *terminated = false;
    int n = 0;
    while (n < OBJ_NAME_MAX) {
        int c = std::fgetc(f);
        if (c == EOF) {
            name[n] = 0;
            return false;
        }
        name[n++] = static_cast<char>(c);
        if (c == 0) {
            *terminated = true;
            break;
        }
    }
    name[n] = 0;
    return read_u32(f, value);
}

bool read_fixup(FILE* f, uint32_t* position, uint32_t* target) {
    return read_u32(f, position) && read_u32(f, target);
}

bool read_code_length(FILE* f, uint32_t* length) { return read_u32(f, length); }

bool read_bytes(FILE* f, uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        int c = std::fgetc(f);
        if (c == EOF) return false;
        bytes[i] = static_cast<uint8_t>(c);
    }
    return true;
}
