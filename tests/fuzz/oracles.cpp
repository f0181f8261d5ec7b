#include "oracles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "boot_checksum.h"
#include "objfmt.h"

void (*check_failed_cleanup)();

void check_failed(const char* fmt, ...) {
    if (check_failed_cleanup) check_failed_cleanup();
    std::fflush(stdout);
    std::fputs("fuzz check failed: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

namespace {

// The object reader works on streams; a memory stream over the bytes lets it
// read them as it reads a file.
FILE* open_bytes(const std::string& bytes) {
    static char none;
    return fmemopen(bytes.empty() ? &none : const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

// The counted errors a run reported: its "N error(s)" summary line and its
// stderr error lines.
bool reported_errors(const ToolResult& run) {
    if (run.err.find(": error: ") != std::string::npos) return true;
    size_t at = run.out.find(" error(s)\n");
    if (at == std::string::npos) return false;
    size_t start = run.out.find_last_of("\t\n", at);
    return start != std::string::npos && run.out.compare(start + 1, at - start - 1, "0") != 0;
}

}  // namespace

bool read_object_bytes(const std::string& bytes, ObjectFile* object, std::string* why) {
    *object = ObjectFile{};
    FILE* f = open_bytes(bytes);
    if (!f) {
        *why = "cannot open a memory stream";
        return false;
    }
    bool ok = false;
    do {
        if (!read_kind(f, &object->kind)) {
            *why = "no kind byte";
            break;
        }
        bool tables_ok = true;
        for (int t = 0; t < 4 && tables_ok; t++) {
            uint16_t n;
            if (!read_count(f, &n)) {
                *why = "table count cut off";
                tables_ok = false;
                break;
            }
            for (uint16_t i = 0; i < n; i++) {
                char name[OBJ_NAME_MAX + 1];
                ObjectRecord r;
                if (!read_link_record(f, name, &r.value, &r.terminated)) {
                    *why = "link record cut off";
                    tables_ok = false;
                    break;
                }
                r.name = name;
                // A NUL inside a 32-byte name without its own NUL would not
                // come back from the writer: the reader stops at the first.
                object->tables[t].push_back(r);
            }
        }
        if (!tables_ok) break;
        uint16_t fixups;
        if (!read_count(f, &fixups)) {
            *why = "FIXUPS count cut off";
            break;
        }
        bool fixups_ok = true;
        for (uint16_t i = 0; i < fixups && fixups_ok; i++) {
            uint32_t position, target;
            fixups_ok = read_fixup(f, &position, &target);
            if (fixups_ok) object->fixups.emplace_back(position, target);
        }
        if (!fixups_ok) {
            *why = "FIXUPS entry cut off";
            break;
        }
        uint32_t length;
        if (!read_code_length(f, &length)) {
            *why = "code length cut off";
            break;
        }
        if (length > bytes.size()) {
            *why = "code length beyond the end of the file";
            break;
        }
        object->code.resize(length);
        if (!read_bytes(f, object->code.data(), length)) {
            *why = "code cut off";
            break;
        }
        if (std::fgetc(f) != EOF) {
            *why = "bytes after the code";
            break;
        }
        ok = true;
    } while (false);
    std::fclose(f);
    return ok;
}

std::string write_object_bytes(const ObjectFile& object) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f) check_failed("cannot open a memory stream");
    write_kind(f, object.kind);
    for (const auto& table : object.tables) {
        write_count(f, static_cast<uint16_t>(table.size()));
        for (const ObjectRecord& r : table) write_link_record(f, r.name.c_str(), r.value);
    }
    write_count(f, static_cast<uint16_t>(object.fixups.size()));
    for (const auto& [position, target] : object.fixups) write_fixup(f, position, target);
    write_code(f, static_cast<uint32_t>(object.code.size()), object.code.data());
    std::fclose(f);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

void check_line_ends_agree(const char* tool, const ToolResult& lf, const std::string* lf_object,
                           const ToolResult& crlf, const std::string* crlf_object) {
    if (lf.status != crlf.status)
        check_failed("%s: exit status %d with LF line ends, %d with CR LF", tool, lf.status, crlf.status);
    if (lf.out != crlf.out)
        check_failed("%s: console text differs between LF and CR LF line ends\n--- LF:\n%s\n--- CR LF:\n%s", tool,
                     lf.out.c_str(), crlf.out.c_str());
    if (lf.err != crlf.err)
        check_failed("%s: stderr differs between LF and CR LF line ends\n--- LF:\n%s\n--- CR LF:\n%s", tool,
                     lf.err.c_str(), crlf.err.c_str());
    if ((lf_object != nullptr) != (crlf_object != nullptr))
        check_failed("%s: an object written with %s line ends only", tool, lf_object ? "LF" : "CR LF");
    if (lf_object && *lf_object != *crlf_object)
        check_failed("%s: the objects differ between LF and CR LF line ends (%zu and %zu bytes)", tool,
                     lf_object->size(), crlf_object->size());
}

void check_compile_outcome(const char* tool, const ToolResult& run, const std::string* object) {
    if (run.status != 0 && run.status != 1) check_failed("%s: exit status %d, not 0 or 1", tool, run.status);
    if (run.status == 0 && !object) check_failed("%s: exit status 0 but no object written", tool);
    if (run.status != 0 && object) check_failed("%s: exit status %d but an object written", tool, run.status);
    if (reported_errors(run) && run.status != 1)
        check_failed("%s: errors reported but exit status %d", tool, run.status);
    if (!object) return;
    ObjectFile parsed;
    std::string why;
    if (!read_object_bytes(*object, &parsed, &why))
        check_failed("%s: the object reader does not read the object to its exact end: %s", tool, why.c_str());
    if (parsed.kind != OBJ_KIND_MAIN && parsed.kind != OBJ_KIND_SUB)
        check_failed("%s: object kind byte 0x%02X is neither M nor S", tool, parsed.kind);
    if (write_object_bytes(parsed) != *object)
        check_failed("%s: writing the object again from what was read gives other bytes", tool);
}

void check_link_outcome(const ToolResult& run, const std::string* image, const std::string& boot) {
    if (run.status != 0 && run.status != 1) check_failed("vantor: exit status %d, not 0 or 1", run.status);
    if (run.status == 0 && !image) check_failed("vantor: exit status 0 but no image written");
    if (run.status != 0 && image) check_failed("vantor: exit status %d but an image written", run.status);
    if (reported_errors(run) && run.status != 1) check_failed("vantor: errors reported but exit status %d", run.status);
    if (!image) return;
    if (image->size() != 0x140000) check_failed("vantor: image of %zu bytes, not 0x140000", image->size());
    if (boot.size() < 4096) check_failed("vantor: boot image of %zu bytes", boot.size());
    // The boot address 0x80200000 in V64 order (16-bit units byte-swapped).
    static const uint8_t boot_address[4] = {0x20, 0x80, 0x00, 0x00};
    for (size_t i = 0; i < 4096; i++) {
        uint8_t want = i >= 8 && i < 12 ? boot_address[i - 8] : static_cast<uint8_t>(boot[i]);
        if (static_cast<uint8_t>((*image)[i]) != want)
            check_failed("vantor: image byte %zu is 0x%02X, the boot image gives 0x%02X", i,
                         static_cast<uint8_t>((*image)[i]), want);
    }
}

// Text as the tools judge a file named on their command line: no NUL and no
// control byte but tab, CR, LF and form feed in the first 64 KiB, and a line
// end among them. sumtik refuses such a file without opening it, as it does
// an object file.
namespace {
bool plain_text(const std::string& bytes) {
    bool line_end = false;
    for (size_t i = 0; i < bytes.size() && i < 65536; i++) {
        uint8_t c = static_cast<uint8_t>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return false;
        line_end = line_end || c == '\n' || c == '\r';
    }
    return line_end;
}

bool plain_object_bytes(const std::string& bytes) {
    ObjectFile object;
    std::string why;
    return read_object_bytes(bytes, &object, &why) && (object.kind == OBJ_KIND_MAIN || object.kind == OBJ_KIND_SUB);
}

// The bytes with their boot checksums in header bytes 16 to 23, as sumtik
// writes them (V64 byte order, a range the file ends inside padded with
// zero bytes).
std::string with_checksums(std::string bytes) {
    std::vector<uint8_t> range(CHECK_WORDS * 4, 0);
    if (bytes.size() > static_cast<size_t>(CHECK_START))
        std::memcpy(range.data(), bytes.data() + CHECK_START,
                    std::min(range.size(), bytes.size() - static_cast<size_t>(CHECK_START)));
    BootChecksums sums = boot_checksums<true>(range.data());
    const uint32_t words[2] = {sums.crc1, sums.crc2};
    for (int w = 0; w < 2; w++) {
        bytes[16 + 4 * w] = static_cast<char>(words[w] >> 16);
        bytes[17 + 4 * w] = static_cast<char>(words[w] >> 24);
        bytes[18 + 4 * w] = static_cast<char>(words[w]);
        bytes[19 + 4 * w] = static_cast<char>(words[w] >> 8);
    }
    return bytes;
}
}  // namespace

void check_checksum_runs(const std::string& before, const ToolResult& first, const std::string& after_first,
                         const ToolResult& second, const std::string& after_second) {
    // A file that its own checksums would make an object or text is refused
    // as one is, so that a second run never refuses what the first wrote.
    const std::string summed = before.size() >= 4096 ? with_checksums(before) : before;
    const bool plain_object = plain_object_bytes(before) || plain_object_bytes(summed);
    if (plain_object || plain_text(before) || plain_text(summed)) {
        const char* kind = plain_object ? "an object file" : "a text file";
        if (first.status != 1)
            check_failed("sumtik: %s of %zu bytes, exit status %d, not 1", kind, before.size(), first.status);
        if (after_first != before) check_failed("sumtik: %s of %zu bytes was changed", kind, before.size());
    } else if (before.size() < 4096) {
        if (first.status != 255) check_failed("sumtik: image of %zu bytes, exit status %d, not 255", before.size(), first.status);
        if (after_first != before) check_failed("sumtik: an image of %zu bytes was changed", before.size());
    } else if (first.status != 0) {
        check_failed("sumtik: exit status %d on an image of %zu bytes", first.status, before.size());
    }
    if (after_first.size() != before.size())
        check_failed("sumtik: the image grew or shrank from %zu to %zu bytes", before.size(), after_first.size());
    for (size_t i = 0; i < before.size(); i++)
        if ((i < 16 || i >= 24) && before[i] != after_first[i])
            check_failed("sumtik: byte %zu changed, outside the eight checksum bytes", i);
    if (second.status != first.status)
        check_failed("sumtik: exit status %d on the first run, %d on the second", first.status, second.status);
    if (after_second != after_first) check_failed("sumtik: the second run changed the image again");
}

void check_folder(const char* tool, const std::vector<std::string>& present, const std::vector<std::string>& expected) {
    if (present == expected) return;
    std::string seen;
    for (const std::string& name : present) seen += " " + name;
    std::string want;
    for (const std::string& name : expected) want += " " + name;
    check_failed("%s: the folder holds [%s ] after the run, expected [%s ]", tool, seen.c_str(), want.c_str());
}

void check_pages_freed(const char* tool, uint32_t live_allocations) {
    if (live_allocations != 0) check_failed("%s: %u page store allocations left after the run", tool, live_allocations);
}
