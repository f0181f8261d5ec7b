// Runs a cartridge image in the mupen64plus core (through the n64run
// program) for tests that check what a program leaves in RDRAM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct EmulatorRun {
    bool ran;                     // the core started running the image
    bool marker_seen;             // the marker word turned nonzero in time
    std::vector<uint32_t> words;  // one per address asked for, whenever ran is true
    std::string log;              // everything n64run printed, for failure messages
};

// True when n64run was built and the core library and its data files are
// present. Tests that need the emulator call GTEST_SKIP() when it is false.
bool emulator_available();

// Boots image_path, runs it until the word at marker_address is nonzero or
// timeout_ms have passed since the image started running, then reads the
// words at addresses (in either case, as long as the image ran). Addresses
// are virtual addresses of the unmapped segments: KSEG0 (0x80000000 + RDRAM
// offset, as in 0x80300000) or KSEG1 (0xA0000000 + offset); both name the
// same RDRAM word; KSEG1 also reaches the device registers (0xA4400004 is
// the video interface's frame buffer origin). Physical addresses
// (0x00300000) and other mapped addresses do not work: they read as
// 0xFFFFFFFF.
EmulatorRun run_in_emulator(const std::string& image_path, uint32_t marker_address,
                            const std::vector<uint32_t>& addresses, int timeout_ms = 5000);
