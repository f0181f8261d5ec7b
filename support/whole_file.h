// Reading a small text file whole and taking it apart line by line, for the
// readers of symbol maps, line tables and batch files.
#pragma once
#include <cstddef>
#include <string>

enum class WholeFileRead { ok, cannot_open, cannot_read };

// Reads the file at path into *text. A read that fails part way reports
// cannot_read, so a caller never takes the first part of a file for all of it.
WholeFileRead read_whole_file(const std::string& path, std::string* text);

// The line of text starting at *at, without its LF, and *at moved past the
// LF. False once *at is at the end; a last line without an LF still counts.
bool next_text_line(const std::string& text, size_t* at, std::string* line);
