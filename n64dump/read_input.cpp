// Reading the input: an object file by its fields, or a cartridge image told
// apart by the byte order of its first header word, brought into cartridge
// order.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "boot_checksum.h"
#include "closest_name.h"
#include "file_kind.h"
#include "option_table.h"
#include "quiet_console.h"
#include "diagnostics.h"
#include "dump.h"
#include "objfmt.h"

// The order is that of DumpTable and also that of the tables in the file, since read_object reads
// them by this index.
const char* const DUMP_TABLE_NAMES[DT_COUNT] = {"PROCS", "CALLS", "VARS", "SEEKS"};

// The backslash is escaped as well, as \x5C, so a literal backslash in a name cannot be mistaken
// for the start of an escape. Going through unsigned char keeps bytes from 0x80 up positive, which
// gives two hex digits each.
std::string shown_name(const std::string& name) {
    std::string s;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            s += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            s += hex;
        }
    }
    return s;
}

namespace {

// The first header word 0x80371240 as each byte order stores it.
const uint8_t Z64_MAGIC[4] = {0x80, 0x37, 0x12, 0x40};
const uint8_t V64_MAGIC[4] = {0x37, 0x80, 0x40, 0x12};
const uint8_t N64_MAGIC[4] = {0x40, 0x12, 0x37, 0x80};

// Reads strictly in file order: kind, four counted tables, the fixups, the code length and the
// code. No field has a stored offset, so a step left out would shift everything after it. On
// failure the tables read so far stay in *in, and the caller must go by the false result.
bool read_object(FILE* f, const char* path, DumpInput* in) {
    read_kind(f, &in->object_kind);  // the caller has seen it
    for (int t = 0; t < DT_COUNT; t++) {
        uint16_t n;
        if (!read_count(f, &n)) {
            diag(path, 0, DIAG_ERROR, "object file ends before its %s count", DUMP_TABLE_NAMES[t]);
            return false;
        }
        for (uint16_t i = 0; i < n; i++) {
            char name[OBJ_NAME_MAX + 1];
            DumpRecord r;
            if (!read_link_record(f, name, &r.value, &r.terminated)) {
                diag(path, 0, DIAG_ERROR, "object file ends inside %s record %u of %u", DUMP_TABLE_NAMES[t],
                     static_cast<unsigned>(i), static_cast<unsigned>(n));
                return false;
            }
            // The assignment copies up to the first NUL, so the record keeps only the name itself.
            r.name = name;
            in->tables[t].push_back(r);
        }
    }
    uint16_t n;
    if (!read_count(f, &n)) {
        diag(path, 0, DIAG_ERROR, "object file ends before its FIXUPS count");
        return false;
    }
    for (uint16_t i = 0; i < n; i++) {
        DumpFixup x;
        if (!read_fixup(f, &x.position, &x.target)) {
            diag(path, 0, DIAG_ERROR, "object file ends inside FIXUPS entry %u of %u", static_cast<unsigned>(i),
                 static_cast<unsigned>(n));
            return false;
        }
        in->fixups.push_back(x);
    }
    uint32_t length;
    if (!read_code_length(f, &length)) {
        diag(path, 0, DIAG_ERROR, "object file ends before its code length");
        return false;
    }
    // The length is checked against the file before anything is allocated.
    long here = std::ftell(f);
    // What is left runs from the current position to the end of the file. With 100 bytes in the
    // file, 40 already read and a length of 50, left is 60 and extra_bytes becomes 10.
    uint64_t left = in->file_size - static_cast<uint64_t>(here < 0 ? 0 : here);
    if (length > left) {
        diag(path, 0, DIAG_ERROR, "object file ends inside its code: %llu of %lu bytes present",
             static_cast<unsigned long long>(left), static_cast<unsigned long>(length));
        return false;
    }
    in->bytes.resize(length);
    if (!read_bytes(f, in->bytes.data(), length)) {
        diag(path, 0, DIAG_ERROR, "cannot read the object file's code");
        return false;
    }
    in->extra_bytes = left - length;
    return true;
}

bool read_image(FILE* f, const char* path, DumpInput* in) {
    // This minimum lets the header be read and the code offset be subtracted without further
    // checks. A file of exactly 0x1000 bytes passes and has no code.
    if (in->file_size < CART_CODE_OFFSET) {
        diag(path, 0, DIAG_ERROR, "cartridge image of %llu bytes ends before its code at 0x1000",
             static_cast<unsigned long long>(in->file_size));
        return false;
    }
    std::vector<uint8_t> raw(in->file_size);
    if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
        diag(path, 0, DIAG_ERROR, "cannot read the cartridge image");
        return false;
    }
    // V64 exchanges the bytes of every 16-bit unit, N64 reverses every
    // 32-bit word; a partial unit at the end is left out of the dump. The
    // boot checksums count it, with zero bytes for the ones it lacks, as
    // sumtik reads the file.
    size_t unit = in->kind == INPUT_Z64 ? 1 : in->kind == INPUT_V64 ? 2 : 4;
    // A V64 file of 0x1003 bytes has whole 0x1002 and one extra byte; the buffer is first made
    // 0x1004 long so that the last unit can be completed.
    size_t whole = raw.size() / unit * unit;
    in->extra_bytes = raw.size() - whole;
    in->bytes.resize(in->extra_bytes ? whole + unit : whole);
    for (size_t i = 0; i < in->bytes.size(); i++) {
        size_t from = i;
        // Flipping the lowest bit swaps the two bytes of a pair: 0 takes from 1 and 1 from 0.
        if (in->kind == INPUT_V64) from = i ^ 1;
        // Mirrors the index within its word: for i = 5 the word starts at 4, and 4 + 3 - 1 gives
        // 6.
        if (in->kind == INPUT_N64) from = (i & ~static_cast<size_t>(3)) + 3 - (i & 3);
        // In a partial last unit the source index can lie past the file's end; those bytes become
        // zero.
        in->bytes[i] = from < raw.size() ? raw[from] : 0;
    }
    // The checksums must be taken before the next line cuts off the completed partial unit,
    // because they count it.
    in->checksums = image_checksums(in->bytes.data(), in->bytes.size());
    in->bytes.resize(whole);
    return true;
}

}  // namespace

// Resets *in, then chooses a reader by the first four bytes. After the file is open every outcome
// runs down to the one fclose, so a new branch should set ok and not return.
bool read_input(const char* path, DumpInput* in) {
    *in = DumpInput{};
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        diag(path, 0, DIAG_ERROR, "cannot open the file: %s", std::strerror(errno));
        return false;
    }
    bool ok = false;
    uint8_t head[4] = {};
    size_t got = 0;
    // Stays true when the seek to the end fails, so an input that cannot be positioned is reported
    // with the saved error.
    bool unreadable = true;
    int error = 0;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        error = errno;
    } else {
        long size = std::ftell(f);
        in->file_size = size < 0 ? 0 : static_cast<uint64_t>(size);
        std::rewind(f);
        got = std::fread(head, 1, 4, f);
        // The error flag and errno are taken before the second rewind, which clears the flag and
        // may change errno.
        unreadable = std::ferror(f) != 0;  // a directory, for one
        error = errno;
        // Both readers start again at byte 0: read_image expects file_size bytes, and read_object
        // reads the kind byte anew.
        std::rewind(f);
    }
    if (unreadable) {
        diag(path, 0, DIAG_ERROR, "cannot read the file: %s", std::strerror(error));
    } else if (got == 0) {
        diag(path, 0, DIAG_ERROR, "empty file: neither an object file nor a cartridge image");
    } else if (got == 4 && std::memcmp(head, Z64_MAGIC, 4) == 0) {
        // The kind has to be set before read_image, which takes the unit size and the byte mapping
        // from it.
        in->kind = INPUT_Z64;
        ok = read_image(f, path, in);
    } else if (got == 4 && std::memcmp(head, V64_MAGIC, 4) == 0) {
        in->kind = INPUT_V64;
        ok = read_image(f, path, in);
    } else if (got == 4 && std::memcmp(head, N64_MAGIC, 4) == 0) {
        in->kind = INPUT_N64;
        ok = read_image(f, path, in);
    } else if (got == 4 && std::memcmp(head, "\x7F" "ELF", 4) == 0) {
        // vantor --elf writes these for gdb and binutils; the image beside
        // it holds the same code.
        diag(path, 0, DIAG_ERROR,
             "an ELF file (vantor --elf): n64dump reads object files and cartridge images; dump the image, or "
             "disassemble this file with mips-linux-gnu-objdump -d");
    } else if (head[0] == OBJ_KIND_MAIN || head[0] == OBJ_KIND_SUB) {
        in->kind = INPUT_OBJECT;
        ok = read_object(f, path, in);
    } else if (plain_kind(path) == PLAIN_SOURCE) {
        diag(path, 0, DIAG_ERROR, "a source file, not an object file or a cartridge image: assemble or compile "
                                  "it, then dump the object file");
    } else {
        std::string shown;
        // The file may hold fewer than four bytes, so only those read are shown. The buffer of 4
        // just fits a blank, two digits and the NUL.
        for (size_t i = 0; i < got; i++) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", head[i]);
            shown += hex;
        }
        diag(path, 0, DIAG_ERROR, "neither an object file nor a cartridge image (it begins with %s)",
             shown.c_str());
    }
    std::fclose(f);
    return ok;
}
