// Runs a cartridge image in the mupen64plus core through n64run, for tests
// that check what a program leaves in RDRAM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tool_run.h"

struct EmulatorRun {
    bool ran;                     // the core ran the image (to the marker or the time limit)
    bool marker_seen;             // the marker word became 1 in time
    std::vector<uint32_t> words;  // one per address asked for, whenever ran is true
    std::string log;              // everything n64run printed, for failure messages
};

// The built n64run ("" when it was not built).
std::string n64run_path();

// True when n64run was built and the core library and its data files are
// present. Tests that need the emulator call GTEST_SKIP() when it is false.
bool emulator_available();

// The runtime library's objects, to link after a program's own ("" entries
// never: an empty list when the runtime was not built).
std::vector<std::string> runtime_objects();

// Runs n64run with the given arguments.
ToolResult run_n64run(const std::vector<std::string>& args);

// Boots image_path, runs it until the word at marker_address is 1 or
// timeout_ms have passed, then reads the words at addresses (in either
// case). Addresses are those of the unmapped segments: KSEG0 (0x80000000 +
// RDRAM offset, as in 0x80300000) or KSEG1 (0xA0000000 + offset); both name
// the same RDRAM word; KSEG1 also reaches the device registers (0xA4400004
// is the video interface's frame buffer origin).
EmulatorRun run_in_emulator(const std::string& image_path, uint32_t marker_address,
                            const std::vector<uint32_t>& addresses, int timeout_ms = 5000);
