// The one output file of a run, written beside its final name and renamed
// into place only when complete, so a failed run never leaves a partial file
// and an existing file of that name stays as it was. A device or a pipe
// under the final name (/dev/null, a FIFO) is written in place instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens a temporary file in the directory of final_path; nullptr on failure.
FILE* output_open(const char* final_path);
// Flushes, closes and renames the temporary file to final_path. False when a
// write failed or the rename did not happen; the temporary file is removed.
bool output_commit();
// Closes and removes the temporary file without touching final_path.
void output_abandon();

// Writes n bytes whole to a descriptor (the output file's, for a caller
// that writes large blocks past the stream, which holds nothing yet), going
// on after a partial write or an interruption; false on an error.
bool write_all(int fd, const uint8_t* bytes, size_t n);

// True when both paths name one existing file (so writing one would replace
// the other).
bool same_file(const char* a, const char* b);
