// What every fuzz target shares: a private scratch folder, the tools' entry
// points run in-process with their console captured, and the line-end
// variants of a source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "oracles.h"

// The process's own scratch folder (under /dev/shm when it exists), made on
// first use and removed when the process ends; folders left by fuzzer
// processes that died are removed at start-up.
const std::string& scratch_folder();
std::string scratch_path(const char* name);
// Names in the scratch folder, sorted.
std::vector<std::string> scratch_names();
// Removes every file in the scratch folder.
void clear_scratch();

void write_file(const std::string& path, const std::string& bytes);
// False when the file does not exist.
bool read_file(const std::string& path, std::string* bytes);

// Runs a tool's entry point with stdout and stderr captured; the status is
// what the process would exit with (0 to 255).
ToolResult run_tool(int (*entry)(int, char**), const std::vector<std::string>& args);

// Every CR LF pair (repeatedly, so CR CR LF too) becomes LF: no CR is left
// before an LF.
std::string with_lf_line_ends(const std::string& text);
// Every LF becomes CR LF (for text without a CR before an LF).
std::string with_crlf_line_ends(const std::string& lf_text);

// The object files of a linker input: its bytes split at every "|OBJ|", at
// most eight, the last taking the rest.
std::vector<std::string> split_link_input(const std::string& input);

// The assembler or compiler on SRC (LF and CR LF variants), with every check
// of check_compile_outcome, check_line_ends_agree, check_folder and
// check_pages_freed.
void fuzz_compile(const char* tool, int (*entry)(int, char**), void (*reset)(), const char* source_name,
                  const uint8_t* data, size_t size);
