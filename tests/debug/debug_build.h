// The debugger tests' program, built as a user builds it: game.c with
// karvel, bonus.asm with mixor, linked with the runtime by vantor --elf.
#pragma once
#include <string>
#include <vector>

#include "emulator_run.h"
#include "tool_run.h"

struct DebugBuild {
    std::string dir;
    bool ok = false;
    std::string log;  // the tools' output when a step failed
    std::string path(const std::string& file) const { return dir + "/" + file; }
};

// Copies the programs into a fresh scratch folder and builds GAME.V64 (with
// its checksums) and GAME.ELF there; with line_tables, the translators run
// with -g.
DebugBuild build_debug_program(const std::string& name, bool line_tables);

// The cartridge bytes of a V64 file (its byte pairs exchanged back).
std::vector<uint8_t> cartridge_bytes(const std::vector<uint8_t>& v64);
