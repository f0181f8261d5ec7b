// Object file fields. An object file is, with nothing between the fields:
//   kind (1 byte, 'M' or 'S')
//   PROCS, CALLS, VARS, SEEKS: a 16-bit count, then that many link records
//     (name bytes up to and including a NUL, at most 32, then a 32-bit value)
//   FIXUPS: a 16-bit count, then that many (position, target) 32-bit pairs
//   code: a 32-bit length L, then L bytes
// Every number is big-endian. Writers and readers go field by field in that
// order; writers hand each field to the stream in one piece, and readers
// take the fields from a stream or from a whole file held in memory.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr uint8_t OBJ_KIND_MAIN = 0x4D;  // 'M'
constexpr uint8_t OBJ_KIND_SUB = 0x53;   // 'S'
constexpr int OBJ_NAME_MAX = 32;          // bytes a reader takes for one name

void write_kind(FILE* f, uint8_t kind);
void write_count(FILE* f, uint16_t count);
void write_u32(FILE* f, uint32_t value);
// Writes the name's bytes up to and including its NUL, at most 32 bytes.
void write_link_record(FILE* f, const char* name, uint32_t value);
void write_fixup(FILE* f, uint32_t position, uint32_t target);
void write_code(FILE* f, uint32_t length, const uint8_t* code);

// Readers return false when the file ends before the field is complete.
bool read_kind(FILE* f, uint8_t* kind);
bool read_count(FILE* f, uint16_t* count);
bool read_u32(FILE* f, uint32_t* value);
// name receives up to 32 bytes and is always NUL-terminated (it has room for
// 33); *terminated tells whether the record itself held the NUL.
bool read_link_record(FILE* f, char name[OBJ_NAME_MAX + 1], uint32_t* value, bool* terminated);
bool read_fixup(FILE* f, uint32_t* position, uint32_t* target);
// The 32-bit code length; the code bytes follow and are read with read_bytes.
bool read_code_length(FILE* f, uint32_t* length);
bool read_bytes(FILE* f, uint8_t* bytes, uint32_t count);

// The same readers over a file held in memory: each takes its field from
// data[pos] on and moves pos past it; at the end of the data they return
// false and leave pos at size.
struct ObjCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};
bool read_kind(ObjCursor& c, uint8_t* kind);
bool read_count(ObjCursor& c, uint16_t* count);
bool read_u32(ObjCursor& c, uint32_t* value);
bool read_link_record(ObjCursor& c, char name[OBJ_NAME_MAX + 1], uint32_t* value, bool* terminated);
bool read_fixup(ObjCursor& c, uint32_t* position, uint32_t* target);
bool read_code_length(ObjCursor& c, uint32_t* length);
// The next count bytes where they stand in the data, or nullptr.
const uint8_t* read_bytes(ObjCursor& c, uint32_t count);

// Big-endian words in memory.
inline uint32_t load_be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void store_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
