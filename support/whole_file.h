// Reading a small text file whole and taking it apart line by line, for the
// readers of symbol maps, line tables and batch files.
#pragma once
#include <cstddef>
#include <string>

// More than any map, line table or batch file holds; a larger file (or a
// device that never ends, /dev/zero) is refused rather than read into memory.
constexpr size_t WHOLE_FILE_MAX_BYTES = size_t{256} << 20;

enum class WholeFileRead { ok, cannot_open, cannot_read, too_large };

// Reads the file at path into *text. A read that fails part way reports
// cannot_read, so a caller never takes the first part of a file for all of
// it; one of more than max_bytes reports too_large once it has read that far.
WholeFileRead read_whole_file(const std::string& path, std::string* text, size_t max_bytes = WHOLE_FILE_MAX_BYTES);

// read_whole_file, with what it could not do said in *error in the words of
// every reader: "cannot open WHAT", "cannot read WHAT", "WHAT is larger than
// 256 MiB", WHAT naming the file ("symbol map game.map", "the line table").
bool read_whole_file_saying(const std::string& path, const std::string& what, std::string* text, std::string* error);

// The line of text starting at *at, without its LF, and *at moved past the
// LF. False once *at is at the end; a last line without an LF still counts.
bool next_text_line(const std::string& text, size_t* at, std::string* line);
