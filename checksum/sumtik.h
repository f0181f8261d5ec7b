// SUMTIK's two globals and the reading of the checksummed range (check.cpp).
#pragma once
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "boot_checksum.h"

// The image stream, open for reading and writing from the start of the
// computation to the end of the run.
extern FILE* out;
// The image's name as given, for error lines.
extern const char* rom_name;

// The boot checksums of an image of length bytes (at least 4096) open as f,
// the range read as the computation reads it: padded with zero bytes where
// the file ends inside it. False when a read failed.
bool range_checksums(FILE* f, off_t length, BootChecksums* sums);

// Computes CRC1 into *c1 and CRC2 into *c2 from the megabyte behind the
// header and returns 0. Returns the program's exit status instead, with the
// image closed, when the image is shorter than 4096 bytes (255) or cannot be
// read (1); the caller ends the run with it, so the tool can run in-process.
int check(uint32_t* c1, uint32_t* c2);

// Clears the global state (for tests that call check in-process).
void sumtik_reset();
