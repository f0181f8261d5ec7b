// Helpers for tests that drive the built programs as a user would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ToolResult {
    int status;          // exit status, or -1 when the program did not exit normally
    std::string output;  // everything written to stdout (and to stderr, unless kept apart), in order
    std::string errors;  // what was written to stderr, when kept apart from output
};

// Path of a built program (or other build output) in the tool directory.
std::string tool_path(const std::string& name);

// True when every named program (or other build output) has been built.
bool tools_built(const std::vector<std::string>& names);

// Runs program with args in working directory dir (empty: the current one).
// No shell is involved: arguments reach the program exactly as given.
// With separate_errors, stderr goes to errors and output holds stdout only.
ToolResult run_tool(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir = "", bool separate_errors = false);

// Full path of a program on PATH, or empty.
std::string find_on_path(const std::string& name);

// A fresh, empty directory under the test scratch area, named after the test.
std::string scratch_dir(const std::string& name);

std::vector<uint8_t> read_file(const std::string& path);
std::string read_text(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// Turns "a\nb\n" into "a\r\nb\r\n" (lines as DOS editors write them).
std::string crlf(const std::string& text);
// Reads hex bytes such as "53 00 01 6D" into bytes (blanks ignored).
std::vector<uint8_t> hex_bytes(const std::string& hex);
// Big-endian 32-bit word at offset.
uint32_t word_at(const std::vector<uint8_t>& bytes, size_t offset);
