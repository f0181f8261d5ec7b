// Building the test programs, running them, comparing screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tool_run.h"

// Skips the test where the toolchain, the runtime or the emulator is missing.
#define NEED_EMULATOR()                          \
    do {                                         \
        std::string why;                         \
        if (!can_run(&why)) GTEST_SKIP() << why; \
    } while (0)

// n64run with the arguments, stdout in output and stderr in errors.
ToolResult run(const std::vector<std::string>& args);

// Builds a cartridge image in a fresh scratch directory from the sources
// (C-like .c, assembly .asm; the first one holds main) and the runtime
// library, with the map P0.map beside the image P0.V64; "" after a failing
// step (reported as a failure).
std::string build_files(const std::string& name, const std::vector<std::string>& paths);

// The same from sources in programs/, named by file name.
std::string build_program(const std::string& name, const std::vector<std::string>& sources);

// The same from source text: one C-like source holding main.
std::string build_source(const std::string& name, const std::string& c_text);

// True when the toolchain and the emulator are there; tests skip otherwise.
bool can_run(std::string* why);

struct Rgb {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel
};

// Reads an 8-bit RGB PNG file; false when it cannot.
bool read_png(const std::string& path, Rgb* picture);

// "" when both pictures are the same, else what differs first.
std::string picture_difference(const Rgb& found, const Rgb& wanted);

struct Wave {
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // left, right, ...
};

// Reads the WAV file n64run --audio writes, checking every field of its
// 44-byte header; false when it is not 16-bit stereo PCM of that form.
bool read_wave(const std::string& path, Wave* wave);
