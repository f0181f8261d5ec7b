// n64run's command line, read into one plain structure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WordCheck {
    uint32_t address;
    uint32_t value;
};

struct DumpRange {
    uint32_t address;
    uint32_t count;
};

struct Press {
    uint32_t frame;
    uint16_t buttons;  // controller order: A 0x8000 ... CRIGHT 0x0001
};

struct Options {
    uint32_t frames = 60;
    bool frames_given = false;
    bool until_given = false;
    WordCheck until{0, 0};
    double timeout_seconds = 30;
    std::vector<WordCheck> expects;
    std::vector<DumpRange> dumps;
    std::string screenshot;
    std::string audio;           // --audio FILE.wav
    std::vector<Press> presses;  // sorted by frame, a later one for the same frame wins
    std::string image;
};

// Reads argv into *options; on a problem returns false with the reason.
bool parse_options(int argc, char** argv, Options* options, std::string* error);

// The controller bit of a button name (A, B, Z, START, UP, ..., CRIGHT), 0 if none.
uint16_t button_bit(const std::string& name);
