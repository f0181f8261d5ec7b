#include "objfmt.h"

#include <cstring>

void write_kind(FILE* f, uint8_t kind) { std::fputc(kind, f); }

void write_count(FILE* f, uint16_t count) {
    uint8_t b[2] = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    std::fwrite(b, 1, 2, f);
}

void write_u32(FILE* f, uint32_t value) {
    uint8_t b[4];
    store_be32(b, value);
    std::fwrite(b, 1, 4, f);
}

void write_link_record(FILE* f, const char* name, uint32_t value) {
    uint8_t b[OBJ_NAME_MAX + 4];
    size_t n = 0;
    while (n < static_cast<size_t>(OBJ_NAME_MAX)) {
        b[n] = static_cast<uint8_t>(name[n]);
        if (name[n++] == 0) break;
    }
    store_be32(b + n, value);
    std::fwrite(b, 1, n + 4, f);
}

void write_fixup(FILE* f, uint32_t position, uint32_t target) {
    uint8_t b[8];
    store_be32(b, position);
    store_be32(b + 4, target);
    std::fwrite(b, 1, 8, f);
}

void write_code(FILE* f, uint32_t length, const uint8_t* code) {
    write_u32(f, length);
    if (length) std::fwrite(code, 1, length, f);
}

bool read_kind(FILE* f, uint8_t* kind) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    *kind = static_cast<uint8_t>(c);
    return true;
}

bool read_count(FILE* f, uint16_t* count) {
    uint8_t b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    *count = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool read_u32(FILE* f, uint32_t* value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *value = load_be32(b);
    return true;
}

bool read_link_record(FILE* f, char name[OBJ_NAME_MAX + 1], uint32_t* value, bool* terminated) {
    // The name's length is known only at its NUL: a byte at a time here;
    // the linker reads whole files through ObjCursor instead.
    *terminated = false;
    int n = 0;
    while (n < OBJ_NAME_MAX) {
        int c = std::getc(f);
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

bool read_bytes(FILE* f, uint8_t* bytes, uint32_t count) { return std::fread(bytes, 1, count, f) == count; }

// ---- from memory ---------------------------------------------------------------

bool read_kind(ObjCursor& c, uint8_t* kind) {
    if (c.pos >= c.size) return false;
    *kind = c.data[c.pos++];
    return true;
}

bool read_count(ObjCursor& c, uint16_t* count) {
    if (c.size - c.pos < 2) {
        c.pos = c.size;
        return false;
    }
    *count = static_cast<uint16_t>((c.data[c.pos] << 8) | c.data[c.pos + 1]);
    c.pos += 2;
    return true;
}

bool read_u32(ObjCursor& c, uint32_t* value) {
    if (c.size - c.pos < 4) {
        c.pos = c.size;
        return false;
    }
    *value = load_be32(c.data + c.pos);
    c.pos += 4;
    return true;
}

bool read_link_record(ObjCursor& c, char name[OBJ_NAME_MAX + 1], uint32_t* value, bool* terminated) {
    size_t room = c.size - c.pos < static_cast<size_t>(OBJ_NAME_MAX) ? c.size - c.pos : OBJ_NAME_MAX;
    const uint8_t* start = c.data + c.pos;
    const void* nul = room ? std::memchr(start, 0, room) : nullptr;
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) + 1 : room;
    if (n) std::memcpy(name, start, n);
    name[n] = 0;
    c.pos += n;
    *terminated = nul != nullptr;
    if (!nul && n < static_cast<size_t>(OBJ_NAME_MAX)) return false;  // the data ended inside the name
    return read_u32(c, value);
}

bool read_fixup(ObjCursor& c, uint32_t* position, uint32_t* target) {
    return read_u32(c, position) && read_u32(c, target);
}

bool read_code_length(ObjCursor& c, uint32_t* length) { return read_u32(c, length); }

const uint8_t* read_bytes(ObjCursor& c, uint32_t count) {
    if (c.size - c.pos < count) {
        c.pos = c.size;
        return nullptr;
    }
    const uint8_t* p = c.data + c.pos;
    c.pos += count;
    return p;
}
