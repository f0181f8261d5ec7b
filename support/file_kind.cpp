#include "file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "diagnostics.h"
#include "objfmt.h"
#include "quiet_console.h"

namespace {

// The first words of a cartridge image in its three byte orders.
const uint8_t IMAGE_MAGIC[3][4] = {{0x37, 0x80, 0x40, 0x12}, {0x80, 0x37, 0x12, 0x40}, {0x40, 0x12, 0x37, 0x80}};

// Whether the bytes hold no control byte but tab, CR, LF and form feed;
// *line_end is set when they hold a CR or an LF.
bool text_bytes(const uint8_t* data, size_t n, bool* line_end) {
    for (size_t i = 0; i < n; i++) {
        uint8_t c = data[i];
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return false;
        *line_end |= c == '\n' || c == '\r';
    }
    return true;
}

// Whether path names a regular file that is not empty, which is all that
// plain_kind reads.
bool readable_regular_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0;
}

// Whether the file's first byte may begin an object file or an image; false
// when it cannot be read. A file whose first byte begins neither is never
// taken for one, so the rest of it need not be read.
bool may_be_object_or_image(const char* path) {
    if (!readable_regular_file(path)) return false;
    int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    uint8_t first = 0;
    bool got = read(fd, &first, 1) == 1;
    close(fd);
    if (!got) return false;
    if (first == OBJ_KIND_MAIN || first == OBJ_KIND_SUB) return true;
    for (const uint8_t* m : IMAGE_MAGIC)
        if (first == m[0]) return true;
    return false;
}

// Whether the file's first 64 KiB read as text, as text_like judges them.
// They are read 4 KiB at a time, so that a file that is plainly no text
// (an object's first NUL comes within its first bytes) is hardly read.
bool begins_as_text(const char* path) {
    if (!readable_regular_file(path)) return false;
    int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    uint8_t block[4096];
    size_t total = 0;
    bool line_end = false, text = true;
    while (total < 65536) {
        ssize_t got = read(fd, block, sizeof block);
        if (got <= 0) break;
        size_t n = std::min<size_t>(static_cast<size_t>(got), 65536 - total);
        text = text_bytes(block, n, &line_end);
        if (!text) break;
        total += n;
    }
    close(fd);
    return text && line_end;
}

// Whether the bytes look like source text, as plain_kind judges them.
bool text_like(const uint8_t* data, size_t n) {
    bool line_end = false;
    return text_bytes(data, n, &line_end) && line_end;
}

// Whether the bytes are one object file: every field of the format in
// place, ending exactly at the end of its code.
bool whole_object(const uint8_t* bytes, size_t size) {
    ObjCursor c{bytes, size, 0};
    uint8_t kind;
    if (!read_kind(c, &kind)) return false;
    for (int table = 0; table < 4; table++) {
        uint16_t n;
        if (!read_count(c, &n)) return false;
        for (uint16_t r = 0; r < n; r++) {
            char name[OBJ_NAME_MAX + 1];
            uint32_t value;
            bool terminated;
            if (!read_link_record(c, name, &value, &terminated)) return false;
        }
    }
    uint16_t fixups;
    if (!read_count(c, &fixups)) return false;
    for (uint16_t r = 0; r < fixups; r++) {
        uint32_t position, target;
        if (!read_fixup(c, &position, &target)) return false;
    }
    uint32_t length;
    return read_code_length(c, &length) && c.size - c.pos == length;
}

// Puts the patch's bytes over those of data that it covers; data holds the
// file from its start.
void apply_patch(std::vector<uint8_t>* data, size_t at, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && at + i < data->size(); i++) (*data)[at + i] = bytes[i];
}

}  // namespace

PlainKind plain_kind(const char* path) { return plain_kind_patched(path, 0, nullptr, 0); }

PlainKind plain_kind_patched(const char* path, size_t at, const uint8_t* bytes, size_t count) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return PLAIN_UNKNOWN;
    FILE* f = std::fopen(path, "rb");
    if (!f) return PLAIN_UNKNOWN;
    // An object of the largest size the tools write is some megabytes: the
    // whole file is read only when its first byte may begin one.
    std::vector<uint8_t> data(std::min<size_t>(static_cast<size_t>(st.st_size), 65536));
    size_t got = std::fread(data.data(), 1, data.size(), f);
    data.resize(got);
    apply_patch(&data, at, bytes, count);
    PlainKind kind = PLAIN_UNKNOWN;
    if (got >= 1 && (data[0] == OBJ_KIND_MAIN || data[0] == OBJ_KIND_SUB) && st.st_size <= (64 << 20)) {
        data.resize(static_cast<size_t>(st.st_size));
        if (got < data.size()) got += std::fread(data.data() + got, 1, data.size() - got, f);
        apply_patch(&data, at, bytes, count);
        if (got == data.size() && whole_object(data.data(), data.size())) kind = PLAIN_OBJECT;
        data.resize(std::min<size_t>(got, 65536));
    }
    std::fclose(f);
    if (kind != PLAIN_UNKNOWN) return kind;
    // By its first word alone, whatever its size: the three words hold the
    // control byte 0x12, so such a file is never text, and a size limit
    // would make one text an image with CR LF line ends and not with LF.
    if (data.size() >= 4)
        for (const uint8_t* m : IMAGE_MAGIC)
            if (std::memcmp(data.data(), m, 4) == 0) return PLAIN_IMAGE;
    return text_like(data.data(), data.size()) ? PLAIN_SOURCE : PLAIN_UNKNOWN;
}


bool plainly_source(const char* path) {
    // The object a translator is about to replace is mostly an object file
    // already, whose first NUL settles it: only a file whose first 64 KiB
    // read as text is judged whole (it could still be an object whose
    // fields happen to be text, or an image).
    return begins_as_text(path) && plain_kind(path) == PLAIN_SOURCE;
}

const char* plain_kind_name(PlainKind kind) {
    return kind == PLAIN_OBJECT ? "an object file" : kind == PLAIN_IMAGE ? "a cartridge image" : "a source file";
}

bool report_swapped_files(const char* source, const char* object, const std::string& usage) {
    // An object named like the source itself is the output check's to
    // report: it says which input would be lost.
    struct stat a, b;
    if (stat(source, &a) == 0 && stat(object, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return false;
    // Only an object or an image is refused as source: a source whose first
    // byte begins neither is not read twice.
    PlainKind source_kind = may_be_object_or_image(source) ? plain_kind(source) : PLAIN_UNKNOWN;
    bool source_wrong = source_kind == PLAIN_OBJECT || source_kind == PLAIN_IMAGE;
    bool object_wrong = plainly_source(object);
    if (!source_wrong && !object_wrong) return false;
    if (source_wrong && object_wrong)
        diag(source, 0, DIAG_ERROR, "the arguments are swapped: %s is %s and %s a source file; name the source first",
             source, plain_kind_name(source_kind), object);
    else if (source_wrong)
        diag(source, 0, DIAG_ERROR, "%s, not a source file; name the source first, then the object file to write",
             plain_kind_name(source_kind));
    else
        diag(object, 0, DIAG_ERROR,
             "a source file, which the object file would replace; name the source first, then the object file "
             "to write");
    print_problem_text(usage);
    return true;
}
