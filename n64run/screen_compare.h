// Reference screens: the picture a run shows compared pixel by pixel with
// a PNG file, and a short digest of a screenshot for logs.
#pragma once
#include <cstdint>
#include <string>

#include "screenshot.h"

struct Options;
struct Session;

// Reads a PNG file of any colour type libpng reads (palette, grey, with or
// without alpha, 1 to 16 bits a channel) as 8-bit RGB: alpha is dropped as
// a screenshot drops it, 16-bit channels are rounded to 8 bits.
bool read_reference(const std::string& path, Picture* picture, std::string* error);

// Reads every --compare-screen reference into the options, before the run.
bool read_references(Options* options, std::string* error);

// Where a failed comparison leaves its pictures: title.actual.png and
// title.diff.png for the reference title.png.
std::string beside_reference(const std::string& reference, const char* what);

struct ScreenDifference {
    uint64_t pixels = 0;  // pixels with a channel further than the tolerance from the reference's
    uint32_t x = 0, y = 0;  // the first of them, line by line
};

// Counts the pixels of screen that differ from reference (both the same
// size) by more than tolerance in any channel, and draws the difference
// picture: differing pixels red, the others the reference's, dimmed to a
// third in grey.
ScreenDifference compare_screens(const Picture& screen, const Picture& reference, uint32_t tolerance,
                                 Picture* difference);

// 16 hexadecimal digits: FNV-1a (64 bits) over the width and the height as
// four big-endian bytes each, then the RGB bytes line by line.
std::string picture_digest(const Picture& picture);

// The report of every --compare-screen after the run: one line for each
// that does not hold, with its pictures written. True when all held.
bool report_screen_compares(const Session& session);
