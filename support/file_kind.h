// What a file named on a command line plainly is, so that a tool given a
// file of another kind than it reads (an object as source, a source as
// object, the two names swapped) says so instead of reading it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum PlainKind { PLAIN_UNKNOWN, PLAIN_OBJECT, PLAIN_IMAGE, PLAIN_SOURCE };

// An object file (every field of the format in place, ending exactly at the
// end of its code), a cartridge image (one of the three byte orders' first
// words), source text (no NUL byte and no control byte
// but tab, CR, LF and form feed in its first 64 KiB, and at least one line
// end), or none of these (also when it cannot be read).
PlainKind plain_kind(const char* path);
// plain_kind of the file as it would be with count bytes from offset at
// replaced by bytes: what a tool that writes them in place leaves.
PlainKind plain_kind_patched(const char* path, size_t at, const uint8_t* bytes, size_t count);
// plain_kind(path) == PLAIN_SOURCE, without reading a file whole whose
// first 64 KiB are plainly no text.
bool plainly_source(const char* path);
// "an object file", "a cartridge image", "a source file".
const char* plain_kind_name(PlainKind kind);

// For the translators: true, after one error line on stderr and the usage
// line, when the source is plainly an object file or an image, or the file
// the object would be written to is plainly source text.
bool report_swapped_files(const char* source, const char* object, const std::string& usage);
