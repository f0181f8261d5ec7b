// n64run's command line, read into one plain structure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screenshot.h"

// An address argument written as a name (score, score+4) keeps the text in
// name until the symbol map turns it into the address; a number has none.
struct WordCheck {
    uint32_t address;
    uint32_t value;
    std::string name;
};

struct DumpRange {
    uint32_t address;
    uint32_t count;
    std::string name;
};

// --compare-screen REF.png[@FRAME]: the reference is read before the run.
struct ScreenCompare {
    std::string reference;
    bool at_end = true;  // no @FRAME: the screen when the run ends
    uint32_t frame = 0;
    Picture picture;
};

struct Press {
    uint32_t frame;
    uint16_t buttons;  // controller order: A 0x8000 ... CRIGHT 0x0001
};

// The cartridge's save memory, as --save-type names it; GUESS leaves the
// core's own choice (its data base's entry for the image, else a 4K EEPROM).
enum class SaveType { GUESS, EEPROM4K, EEPROM16K, SRAM, NONE };

struct StickAt {
    uint32_t frame;
    int8_t x, y;  // right and up positive
};

struct Options {
    uint32_t frames = 60;
    bool frames_given = false;
    bool until_given = false;
    WordCheck until{0, 0, ""};
    double timeout_seconds = 30;
    std::vector<WordCheck> expects;
    std::vector<DumpRange> dumps;
    std::string screenshot;
    std::string audio;           // --audio FILE.wav
    std::string save_dir;        // --save-dir DIR: saves kept there; "" for none
    SaveType save_type = SaveType::GUESS;
    std::vector<Press> presses;  // sorted by frame, a later one for the same frame wins
    std::vector<StickAt> sticks;  // the same for --stick
    std::vector<ScreenCompare> compares;
    uint32_t tolerance = 0;      // per channel, for every --compare-screen
    bool tolerance_given = false;
    bool require_exit = false;   // a run that ends without test_exit fails
    std::string symbols;         // --symbols MAP; "" for the map beside the image
    uint64_t memory_limit_mib = 2048;  // the emulator's address space, 0 for no limit
    int gdb_port = -1;           // --gdb: the port to wait for gdb on (0: any free one), -1 without
    std::string image;
    bool unknown_option = false;  // the problem is an option n64run does not know
};

// "Usage: n64run [--frames N] ... IMAGE", every option.
std::string full_usage_line();

// Reads argv into *options; on a problem returns false with the reason.
bool parse_options(int argc, char** argv, Options* options, std::string* error);

// 'text', as problems show a value.
std::string quote(const std::string& text);
// "0x80300000", as problems show an address or a word.
std::string hex_word(uint32_t value);

// Reads a number written as in C (0x80300000, 16, 020) that fits 32 bits.
bool read_number(const std::string& text, uint32_t* value);

// Checks a resolved address: a word from 0x80000000 to 0xBFFFFFFC. shown is
// the argument as given.
bool check_word_address(const std::string& shown, uint32_t address, std::string* error);

// Checks a dump's word count against its (resolved) address.
bool check_dump_count(const std::string& count, const DumpRange& dump, std::string* error);

// The controller bit of a button name (A, B, Z, START, UP, ..., CRIGHT), 0 if none.
uint16_t button_bit(const std::string& name);
