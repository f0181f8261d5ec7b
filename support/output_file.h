// The output files of a run (an object with its listing and rule, an image
// with its map), each written beside its final name under a temporary name
// and all renamed into place together once every one of them is complete.
// A failed, refused or interrupted run therefore leaves every final name as
// it was. A device or a pipe under a final name (/dev/null, a FIFO) is
// written in place instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// Opens a temporary file in the directory of final_path, one more output of
// the run; nullptr on failure. Problem lines held so far are written first.
FILE* output_open(const char* final_path);
// Flushes and closes one output's stream: false when a byte or the close
// failed, or when its final name is a directory, which it cannot replace.
// The output stays among the run's, to be put in place or dropped with them.
bool output_close(FILE* f);
// Closes every output still open and puts them all in place. False when a
// write, a close or a rename failed; then every temporary file is removed
// and no final name is changed (outputs written in place excepted).
bool output_commit();
// Closes and removes every temporary file without touching a final name.
void output_abandon();

// Writes n bytes whole to a descriptor (the output file's, for a caller
// that writes large blocks past the stream, which holds nothing yet), going
// on after a partial write or an interruption; false on an error.
bool write_all(int fd, const uint8_t* bytes, size_t n);

// True when writing a would replace or clobber b: both name one existing
// file (by device and inode, whatever the spelling or links), or neither
// exists yet and both name the same entry of one directory. Checked for
// every output against every input and every other output before a run
// reads or writes anything.
bool same_file(const char* a, const char* b);

// Refuses an output that would replace one of the named files (inputs, and
// the run's other outputs; null entries are skipped): prints
// "OUTPUT: error: the WHAT would replace NAME; nothing written" for the first
// and returns true.
bool output_refused(const char* output, const char* what, std::initializer_list<const char*> others);
