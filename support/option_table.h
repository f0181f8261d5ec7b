// A program's table of options: its usage line, the report of an option it
// does not know (with the closest one it does), flags such as -q and short
// options such as -o, taken out of argv as take_option takes "--NAME VALUE".
#pragma once
#include <cstddef>
#include <string>

// One option of a program's table, from which its usage line is made and
// unknown options are told.
struct OptionSpec {
    const char* name;        // "--listing", "-q"
    const char* other_name;  // "--quiet", or nullptr
    const char* value;       // "FILE", or nullptr for an option without a value
};

// "Usage: PROGRAM [--listing FILE] [-q] ... OPERANDS", every option of the
// table in order.
std::string usage_line(const char* program, const OptionSpec* options, size_t count, const char* operands);

// Looks at every argument before a lone "--": one that begins with '-' (a
// lone "-" aside) and is no option of the table (nor --help or --version)
// is reported on stderr as "PROGRAM: unknown option 'ARG' (did you mean
// NAME?)", the suggestion only when one is close, followed by the usage
// line, and true is returned; the caller exits with its usage status. The
// value of an option that takes one is stepped over, whatever it looks like.
// An option of the table behind the first file ("PROGRAM: option -o stands
// after the file 'a.obj': put the options first") or without the value it
// takes ("PROGRAM: option -o needs a value") is reported the same way.
bool report_unknown_option(int argc, char** argv, const char* program, const OptionSpec* options, size_t count,
                           const char* operands);

// Takes every NAME or OTHER_NAME (a flag without a value) out of argv among
// the options before the first plain argument, stepping over the values of
// the table's options. True when one was there.
bool take_flag(int& argc, char** argv, const char* name, const char* other_name, const OptionSpec* options,
               size_t count);

// take_option for a short name such as "-o": takes "NAME VALUE" out of argv
// among the options before the first plain argument, stepping over the
// table's other options and their values.
bool take_value(int& argc, char** argv, const char* name, const char** value, const OptionSpec* options,
                size_t count);
