// The checks the fuzz targets make on every run besides "no crash". Each one
// ends the process with abort() and a line "fuzz check failed: ..." on
// stderr when it fails, which stops libFuzzer and keeps the input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one in-process run of a tool gave.
struct ToolResult {
    int status = 0;
    std::string out;  // stdout
    std::string err;  // stderr
};

// Runs first when a check fails (the scratch folder's removal).
extern void (*check_failed_cleanup)();
// Prints "fuzz check failed: TEXT" on stderr and aborts.
[[noreturn]] void check_failed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// An object file as the object reader sees it, field by field.
struct ObjectRecord {
    std::string name;  // the bytes read, without the NUL
    bool terminated;   // the record held its NUL (names of 32 bytes have none)
    uint32_t value;
};
struct ObjectFile {
    uint8_t kind = 0;
    std::vector<ObjectRecord> tables[4];  // PROCS, CALLS, VARS, SEEKS
    std::vector<std::pair<uint32_t, uint32_t>> fixups;
    std::vector<uint8_t> code;
};

// Reads bytes with the object reader. True when every field was read and
// nothing follows the code; *why names the first problem otherwise.
bool read_object_bytes(const std::string& bytes, ObjectFile* object, std::string* why);
// The object written again with the object writer.
std::string write_object_bytes(const ObjectFile& object);

// Same input with CR LF and with LF line ends: same console text, same exit
// status, same object or the same refusal.
void check_line_ends_agree(const char* tool, const ToolResult& lf, const std::string* lf_object,
                           const ToolResult& crlf, const std::string* crlf_object);
// An assembler or compiler run: exit status 0 or 1; status 0 exactly when an
// object was written; an error reported means status 1; a written object is
// read to its exact end, is of kind M or S, and writes back to the same bytes.
void check_compile_outcome(const char* tool, const ToolResult& run, const std::string* object);
// A linker run: status 0 or 1, an image exactly when status is 0, an image of
// 0x140000 bytes starting with the boot image, its bytes 8 to 11 holding the
// boot address 0x80200000 in V64 order.
void check_link_outcome(const ToolResult& run, const std::string* image, const std::string& boot);
// Two checksum runs over one image: only header bytes 16 to 23 change; an
// image shorter than 4096 bytes is refused with status 255 and left alone,
// a file of text or an object file (whatever its size) with status 1; the second run changes
// nothing and ends as the first.
void check_checksum_runs(const std::string& before, const ToolResult& first, const std::string& after_first,
                         const ToolResult& second, const std::string& after_second);
// The scratch folder holds exactly the expected names (sorted) after a run:
// no temporary file, no stray output.
void check_folder(const char* tool, const std::vector<std::string>& present,
                  const std::vector<std::string>& expected);
// Every page store allocation of the run was freed.
void check_pages_freed(const char* tool, uint32_t live_allocations);
