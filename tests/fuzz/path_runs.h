// What the differential fuzz targets share: a tool run on its fast paths and
// again on its general path alone must agree in every byte it prints or
// writes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "fuzz_run.h"

// A run's whole outcome: status, stdout and stderr, and every file of the
// scratch folder afterwards (name and bytes, in name order).
struct FolderRun {
    ToolResult result;
    std::vector<std::pair<std::string, std::string>> files;
};

// Runs the entry point in the scratch folder, which the caller has filled
// with the inputs; the page store is reset first and must be empty after.
FolderRun run_in_scratch(const char* tool, int (*entry)(int, char**), const std::vector<std::string>& args);

// Fails when the two runs differ in exit status, stdout, stderr, the names
// of the files left or any file's bytes, naming the first difference.
void check_paths_agree(const char* tool, const FolderRun& fast, const FolderRun& general);

// A translator (mixor, karvel) run on SRC as `TOOL [--listing OUT.LST]
// SRC OUT.OBJ`, on its fast paths or on its general path alone.
using TranslateRun = FolderRun (*)(const std::string& source, bool general_only, bool listing);

// Checks that both paths agree on the fuzz input as given, with LF and with
// CR LF line ends, and once with --listing.
void check_translator_paths(const char* tool, TranslateRun translate, const uint8_t* data, size_t size);
